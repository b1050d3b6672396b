// A score's recording as the score server receives it from anyone: read and,
// when it reads, replayed by the game's own code under small limits. Inputs
// that do not start as a recording are taken as its inflated body, so the
// fuzzer reaches the frame reader and the replay rather than zlib's checks.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "online/recording.h"
#include "server/verify.h"

GRIMVALE_FUZZ_TARGET(replay) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!recording::LooksLikeRecording(bytes)) {
    const std::vector<std::uint8_t> packed = recording::Compress(std::vector<std::uint8_t>(data, data + size));
    bytes.assign(packed.begin(), packed.end());
  }
  verify::Claim claim;
  claim.name = "FUZZ";
  claim.score = 100;
  verify::Limits limits;
  limits.recording.maxFrames = 2000;
  limits.recording.maxBody = 1u << 20;
  limits.cpuSeconds = 2;
  const verify::Verdict verdict = verify::VerifyRecording(bytes, claim, limits, "");
  FUZZ_CHECK(verdict.verified == verdict.reason.empty());
  FUZZ_CHECK(verdict.frames >= 0 && verdict.frames <= limits.recording.maxFrames);
  if (verdict.verified) FUZZ_CHECK(verdict.score == claim.score);
  // The answer line carries the verdict whole.
  verify::Verdict back;
  FUZZ_CHECK(verify::ParseVerdictLine(verify::VerdictLine(verdict), back));
  FUZZ_CHECK(back.verified == verdict.verified && back.frames == verdict.frames && back.score == verdict.score);
  return 0;
}
