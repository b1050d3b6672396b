// data\boss.dat as the player's disk may hold it: any length, any bytes.
#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "data/restart.h"
#include "fuzz/fuzz_target.h"

GRIMVALE_FUZZ_TARGET(restart) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string why;
  const std::optional<std::array<std::uint8_t, 6>> record = ParseRestartRecord(bytes, why);
  // Taken exactly when it is six bytes naming a screen a new copy can show.
  FUZZ_CHECK(record.has_value() == (size == 6 && RestorableState(data[1])));
  if (!record) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  // Taken byte for byte, so writing the in-memory copy back gives the file.
  FUZZ_CHECK(std::equal(record->begin(), record->end(), data));
  // A restored screen relaunches as itself.
  FUZZ_CHECK(RelaunchState((*record)[1]) == (*record)[1]);
  return 0;
}
