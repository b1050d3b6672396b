// The game's texts are code page 866 bytes (the encoding of its fonts), while
// the source shows them in Russian: cp866("УРОВЕНЬ ") converts a UTF-8 literal
// at compile time. Only ASCII and the Russian letters are mapped; anything else
// becomes '?'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp866_detail {

// Code page 866 byte for a Unicode code point, or '?' when it has none here.
constexpr unsigned char FromCodePoint(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  if (c >= 0x410 && c <= 0x42F) return static_cast<unsigned char>(0x80 + (c - 0x410));  // А..Я
  if (c >= 0x430 && c <= 0x43F) return static_cast<unsigned char>(0xA0 + (c - 0x430));  // а..п
  if (c >= 0x440 && c <= 0x44F) return static_cast<unsigned char>(0xE0 + (c - 0x440));  // р..я
  if (c == 0x401) return 0xF0;                                                            // Ё
  if (c == 0x451) return 0xF1;                                                            // ё
  if (c == 0x2116) return 0xFC;                                                           // №
  return '?';
}

// Decodes one UTF-8 sequence at s[i], advancing i. Malformed input gives '?'.
constexpr char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    c = b0 & 0x07;
  } else {
    return '?';
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return '?';
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return '?';
    c = (c << 6) | (b & 0x3F);
    ++i;
  }
  return c;
}

}  // namespace cp866_detail

// A converted literal: zero-terminated code page 866 bytes.
template <std::size_t N>
struct Cp866Text {
  char bytes[N]{};
  std::size_t length = 0;
  constexpr const char* c_str() const { return bytes; }
  constexpr std::string_view view() const { return {bytes, length}; }
  std::string str() const { return std::string(bytes, length); }
  operator std::string() const { return str(); }
};

namespace cp866_detail {
// The conversion itself, for other compile-time helpers to call: clang 14
// refuses a consteval call on a parameter even inside a consteval function.
template <std::size_t N>
constexpr Cp866Text<N> Convert(const char (&utf8)[N]) {
  Cp866Text<N> out{};
  const std::string_view s(utf8, N - 1);
  std::size_t i = 0;
  while (i < s.size()) {
    out.bytes[out.length++] = static_cast<char>(cp866_detail::FromCodePoint(cp866_detail::NextCodePoint(s, i)));
  }
  out.bytes[out.length] = '\0';
  return out;
}
}  // namespace cp866_detail

template <std::size_t N>
consteval Cp866Text<N> cp866(const char (&utf8)[N]) {
  return cp866_detail::Convert(utf8);
}

// Run-time conversions, for tools, tests and readable dumps.
inline std::string Utf8ToCp866(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) out.push_back(static_cast<char>(cp866_detail::FromCodePoint(cp866_detail::NextCodePoint(utf8, i))));
  return out;
}

// Unicode code point of a code page 866 byte (letters and ASCII; other bytes
// map to U+FFFD).
constexpr char32_t Cp866ToCodePoint(unsigned char b) {
  if (b < 0x80) return b;
  if (b <= 0x9F) return 0x410 + (b - 0x80);
  if (b <= 0xAF) return 0x430 + (b - 0xA0);
  if (b >= 0xE0 && b <= 0xEF) return 0x440 + (b - 0xE0);
  if (b == 0xF0) return 0x401;
  if (b == 0xF1) return 0x451;
  if (b == 0xFC) return 0x2116;
  return 0xFFFD;
}

inline std::string Cp866ToUtf8(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const char32_t c = Cp866ToCodePoint(static_cast<unsigned char>(ch));
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
