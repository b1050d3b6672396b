#include "data/restart.h"

std::array<std::uint8_t, 6> RestartRecord{};

void ReadRestartRecord() {
  // The relaunch support hooks in here: read data\boss.dat when present, take
  // GameState and MenuMusic from it, set byte 3 and delete the file.
  RestartRecord[3] = 0;
}
