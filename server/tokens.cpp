/*
 * Issues and checks tokens that need no stored state. Issue packs the low 32 bits of the time,
 * big-endian, with 8 random bytes and hex-encodes the 12 bytes into a 24-digit body. It then
 * appends the first 16 bytes of an HMAC-SHA256 of that body, keyed with secret_, as 32 more hex
 * digits. Check recomputes the same HMAC and then tests the embedded time against now and the
 * lifetime. The secret must be set through LoadSecret or SetSecret before either is used.
 */
#include "server/tokens.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace scores {

namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string Hex(const unsigned char* bytes, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    // High nibble first: the byte 0xA5 becomes "a5".
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 15]);
  }
  return text;
}

// Only lower-case digits count, so Check refuses a token whose hex digits Hex would not have
// written.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Short reads and failed calls are retried; this returns only once all size bytes are filled.
void Random(unsigned char* bytes, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = getrandom(bytes + got, size - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
}

// Check accepts an issue time up to this many seconds after its own now.
constexpr std::int64_t kClockSlack = 5;  // seconds between servers' clocks

}  // namespace

bool TokenSigner::LoadSecret(const std::string& path, std::string& error) {
  // Made once, readable by the owner only, never overwritten.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::array<unsigned char, 32> fresh{};
    Random(fresh.data(), fresh.size());
    const std::string text = Hex(fresh.data(), fresh.size()) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // The unfinished file is removed so the next start makes a fresh secret instead of refusing a
    // short one.
    if (!written) {
      error = "cannot write the secret " + path + ": " + std::strerror(errno);
      ::unlink(path.c_str());
      return false;
    }
  } else if (errno != EEXIST) {
    error = "cannot make the secret " + path + ": " + std::strerror(errno);
    return false;
  }
  // O_NOFOLLOW makes the open fail when path is a symbolic link.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = "cannot read the secret " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  char text[129] = {};
  // When fstat fails, n is -1 and st stays zeroed, so the mode test passes but the length test
  // below refuses the file.
  const ssize_t n = ::fstat(fd, &st) == 0 ? ::read(fd, text, sizeof text - 1) : -1;
  ::close(fd);
  // Any group or other permission bit refuses the secret.
  if ((st.st_mode & 077) != 0) {
    error = "the secret " + path + " may be read by others: chmod 600 it";
    return false;
  }
  if (n < 64) {
    error = "the secret " + path + " holds no secret (64 hex digits)";
    return false;
  }
  // Only the first 64 characters are parsed; the trailing newline or anything else after them is
  // ignored.
  for (std::size_t i = 0; i < secret_.size(); ++i) {
    const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      error = "the secret " + path + " holds no secret (64 hex digits)";
      return false;
    }
    secret_[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

std::string TokenSigner::Sign(std::string_view body) const {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()), reinterpret_cast<const unsigned char*>(body.data()),
       body.size(), mac, &size);
  // The MAC is cut to 16 bytes, so 32 hex digits; with the 24-digit body this makes kTokenLength
  // 56.
  return Hex(mac, 16);
}

std::string TokenSigner::Issue(std::int64_t now) const {
  const auto time = static_cast<std::uint32_t>(now);
  unsigned char bytes[12] = {static_cast<unsigned char>(time >> 24), static_cast<unsigned char>(time >> 16),
                             static_cast<unsigned char>(time >> 8), static_cast<unsigned char>(time)};
  Random(bytes + 4, 8);
  const std::string body = Hex(bytes, sizeof bytes);
  return body + Sign(body);
}

bool TokenSigner::Check(std::string_view token, std::int64_t now, std::int64_t lifetime, std::string& id,
                        std::int64_t& expires) const {
  if (token.size() != kTokenLength) return false;
  std::int64_t issued = 0;
  for (char c : token) {
    if (HexDigit(c) < 0) return false;
  }
  // The first 8 digits are the issue time: "00000064" gives 100.
  for (char c : token.substr(0, 8)) issued = issued * 16 + HexDigit(c);
  const std::string_view body = token.substr(0, 24);
  const std::string mac = Sign(body);
  // The comparison takes the same time wherever the first differing byte lies.
  if (CRYPTO_memcmp(mac.data(), token.data() + 24, mac.size()) != 0) return false;
  // With issued 1000 and lifetime 600, the token passes only for now from 995 to 1600.
  if (issued > now + kClockSlack || now - issued > lifetime) return false;
  // The id is the 24-digit body without its signature.
  id = std::string(body);
  expires = issued + lifetime;
  return true;
}

}  // namespace scores
