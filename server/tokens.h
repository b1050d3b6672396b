// The tokens the version query hands out: signed by the server, so nothing is
// kept for a token until it is redeemed. A token is the issue time, a random
// part and an HMAC-SHA256 over both with the server's secret, in lower-case
// hex; any server process with the same secret checks it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scores {

class TokenSigner {
 public:
  static constexpr std::size_t kTokenLength = 56;  // 8 time + 16 random + 32 signature

  // Reads the secret from `path`, making it (mode 0600) on first start. A
  // file that others may read, or that holds no secret, is refused.
  bool LoadSecret(const std::string& path, std::string& error);
  void SetSecret(const std::array<unsigned char, 32>& secret) { secret_ = secret; }

  std::string Issue(std::int64_t now) const;
  // True when the token is one of ours, issued no later than now (a few
  // seconds of clock difference between servers allowed) and at most
  // `lifetime` seconds ago; `id` then names it for the record of redeemed
  // tokens, which keeps it until `expires`.
  bool Check(std::string_view token, std::int64_t now, std::int64_t lifetime, std::string& id,
             std::int64_t& expires) const;

 private:
  std::string Sign(std::string_view body) const;
  std::array<unsigned char, 32> secret_{};
};

}  // namespace scores
