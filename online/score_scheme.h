// The agreement between the game and its score server: where the requests go,
// the queries, and the packing of an upload (the character shift, the key code
// and the 32-letter alphabet). The client and the server both build from this
// one header, so the two can never drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace score_scheme {

inline constexpr const char* kDefaultServer = "http://127.0.0.1:8080";
inline constexpr const char* kPath = "/cgi/version.pl";
inline constexpr const char* kProduct = "Grimvale";
inline constexpr const char* kVersionQuery = "version&prg=Grimvale";
inline constexpr const char* kUploadQuery = "hs&prg=Grimvale&inf=";
inline constexpr const char* kTableQuery = "prg=Grimvale&show&type=0";
// The recording of the game behind an upload, sent after the upload succeeded:
// POST to kReplayPath with the query "prg=Grimvale&p=" and the value the
// version query handed out for that upload (percent-escaped), the body the
// compressed recording (online/recording.h) as application/octet-stream. The
// server answers "OK" once it has taken the recording for checking.
inline constexpr const char* kReplayPath = "/cgi/replay.pl";
inline constexpr const char* kReplayQuery = "prg=Grimvale&p=";
inline constexpr std::size_t kMaxReplayBytes = 4u << 20;

// Added (mod 256) to every byte of the name and the country. With 93 the
// letters the game can type (code page 866 capitals, 0x80..0x9F) never turn
// into the field separator "|"; only the control byte 0x1F does.
inline constexpr int kShift = 93;
// The one-character code of the "key=" field.
inline constexpr char kKeyCode = 'G';
// Letter v (0..31) of the packing: capital Latin letters and digits without
// the easily confused 0, 1, I and O.
inline constexpr std::string_view kAlphabet = "K7QX3MZ9RBDW5TFHJ2PNCV8GSYL4E6UA";

// Limits both ends hold to.
inline constexpr std::size_t kMaxTextLength = 10;  // name and country, in bytes
inline constexpr std::int64_t kMaxScore = 99'999'999;

constexpr bool AlphabetIsValid() {
  if (kAlphabet.size() != 32) return false;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    const char c = kAlphabet[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    for (std::size_t j = i + 1; j < kAlphabet.size(); ++j) {
      if (kAlphabet[j] == c) return false;
    }
  }
  return true;
}
static_assert(AlphabetIsValid(), "the packing needs 32 distinct capital letters and digits");

// Each byte shifted by k (mod 256); a negative k shifts back.
std::string Shift(std::string_view text, int k);

// The value the version reply hands out: its fifth "|"-separated field (the
// field beginning with "OK" counts as the first), empty when the reply has
// fewer than five "|".
std::string HandedOutValue(std::string reply);

// The upload payload before packing: the fields in their order, name and
// country shifted, then "z=" padded with "0" to a multiple of 5 bytes.
std::string BuildPayload(std::int32_t score, std::string_view name, std::string_view country,
                         std::string_view handedOut);

// Every byte as its 8 bits, most significant first ("A" gives "01000001").
std::string BitText(std::string_view payload);

// The bit text (front-padded with "0" to a multiple of 5) read 5 bits at a
// time as letters of the alphabet: n bytes give 8n / 5 letters.
std::string PackLetters(std::string_view payload);

// The inverse of PackLetters for a payload whose length is a multiple of 5:
// nothing when a letter is outside the alphabet or the count is not a
// multiple of 8.
std::optional<std::string> UnpackLetters(std::string_view letters);

// The URLs of the three requests on a server address ("http://host:port").
inline std::string VersionUrl(const std::string& server) { return server + kPath + "?" + kVersionQuery; }
inline std::string UploadUrl(const std::string& server, const std::string& letters) {
  return server + kPath + "?" + kUploadQuery + letters;
}
inline std::string TableUrl(const std::string& server) { return server + kPath + "?" + kTableQuery; }
// The game's own page on the server, where its web shortcuts lead.
inline std::string HomeUrl(const std::string& server) { return server + "/"; }
// `escapedToken`: the handed-out value with every byte outside [A-Za-z0-9-._~]
// percent-escaped.
inline std::string ReplayUrl(const std::string& server, const std::string& escapedToken) {
  return server + kReplayPath + "?" + kReplayQuery + escapedToken;
}

}  // namespace score_scheme
