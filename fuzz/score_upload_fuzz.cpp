// The letters of a score upload as the score server receives them from anyone.
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "online/score_scheme.h"
#include "server/score_server.h"

GRIMVALE_FUZZ_TARGET(score_upload) {
  const std::string_view letters(reinterpret_cast<const char*>(data), size);
  scores::Upload upload;
  std::string error;
  if (!scores::DecodeUpload(letters, upload, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  // Every accepted field is within the limits both ends hold to.
  FUZZ_CHECK(upload.score >= 0 && upload.score <= score_scheme::kMaxScore);
  FUZZ_CHECK(upload.name.size() <= score_scheme::kMaxTextLength);
  FUZZ_CHECK(upload.country.size() <= score_scheme::kMaxTextLength);
  FUZZ_CHECK(!upload.token.empty() && upload.token.size() <= 64);
  FUZZ_CHECK(upload.token.find_first_not_of("0123456789abcdef") == std::string::npos);
  // An accepted upload is exactly what the game sends for those fields.
  const std::string payload = score_scheme::BuildPayload(static_cast<std::int32_t>(upload.score), upload.name,
                                                         upload.country, upload.token);
  FUZZ_CHECK(score_scheme::PackLetters(payload) == letters);
  return 0;
}
