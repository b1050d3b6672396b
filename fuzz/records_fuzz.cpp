// data\records.dat as the player's disk may hold it: any length, any bytes.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "data/settings.h"
#include "fuzz/fuzz_target.h"

GRIMVALE_FUZZ_TARGET(records) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<TRecords> r = ParseRecordsFile(bytes);
  FUZZ_CHECK(r.has_value() == (size == 160));
  if (!r) return 0;

  bool inRange = true;
  for (std::size_t i = 0; i < 10; ++i) {
    const TRecordEntry& e = r->entries[i];
    FUZZ_CHECK(e.name.length <= 10);
    FUZZ_CHECK(e.name.str().size() == e.name.length);
    if (data[16 * i] > 10) inRange = false;
    // The records screen's line for the entry.
    char line[64];
    std::snprintf(line, sizeof line, "%10s   %6d", e.name.str().c_str(), e.score);
  }
  const auto written = EncodeRecords(*r);
  FUZZ_CHECK(EncodeRecords(DecodeRecords(written)) == written);
  if (inRange) FUZZ_CHECK(std::equal(written.begin(), written.end(), data));
  return 0;
}
