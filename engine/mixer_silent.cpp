// The mixer of a program that never opens a sound device (engine/mixer.h):
// the device does not open, so the engine plays every effect silently, as it
// does whenever a computer has no sound device.
#include "engine/mixer.h"

namespace gv {

bool MixerOpen(int, std::string& error) {
  error = "this program plays no sound";
  return false;
}
void MixerClose() {}
Mix_Chunk* MixerLoad(const std::string&) { return nullptr; }
void MixerFree(Mix_Chunk*) {}
void MixerHalt(int) {}
bool MixerHolds(int, const Mix_Chunk*) { return false; }
bool MixerPlays(int, const Mix_Chunk*) { return false; }
int MixerPlay(int, Mix_Chunk*, int, int) { return -1; }
void MixerHookMusic(MixerMusicHook) {}

}  // namespace gv
