/*
 * Turns a score upload into the letter string the server expects. The name and country are
 * byte-shifted, the fields are joined into one "|"-separated payload padded to a multiple of 5
 * bytes, and its bits are read five at a time as letters of kAlphabet. HandedOutValue takes the
 * version reply's value that BuildPayload carries in "p=". UnpackLetters reverses PackLetters.
 */
#include "online/score_scheme.h"

namespace score_scheme {

std::string Shift(std::string_view text, int k) {
  std::string out(text);
  // The mask wraps the sum mod 256: byte 0xC0 (192) plus 93 gives 285, which is kept as 29 (0x1D).
  for (char& c : out) c = static_cast<char>((static_cast<unsigned char>(c) + k) & 0xFF);
  return out;
}

std::string HandedOutValue(std::string reply) {
  std::string field;
  // Each pass cuts the text up to the next "|" into field, so after five passes field holds the
  // fifth field. A pass that finds no "|" clears field, so a reply with fewer than five separators
  // gives empty. Example: "OK|a|b|c|d|e" gives "d", because text after the last "|" is never
  // taken.
  for (int i = 0; i < 5; ++i) {
    const std::size_t bar = reply.find('|');
    if (bar == std::string::npos) {
      field.clear();
      continue;
    }
    field = reply.substr(0, bar);
    reply.erase(0, bar + 1);
  }
  return field;
}

std::string BuildPayload(std::int32_t score, std::string_view name, std::string_view country,
                         std::string_view handedOut) {
  // Padding to a multiple of 5 bytes makes the bit count a multiple of 40. PackLetters then adds
  // no front zeros, and the letter count is a multiple of 8, as UnpackLetters requires. A 23-byte
  // text gets two '0', making 25 bytes and 40 letters.
  std::string text = "type=0|name=" + Shift(name, kShift) + "|score=" + std::to_string(score) + "|key=" +
                     std::string(1, kKeyCode) + "|p=" + std::string(handedOut) + "|add=" + Shift(country, kShift) +
                     "|z=";
  while (text.size() % 5 != 0) text.push_back('0');
  return text;
}

std::string BitText(std::string_view payload) {
  std::string bits;
  bits.reserve(payload.size() * 8);
  for (char ch : payload) {
    const auto c = static_cast<unsigned char>(ch);
    for (int b = 7; b >= 0; --b) bits.push_back(((c >> b) & 1) ? '1' : '0');
  }
  return bits;
}

std::string PackLetters(std::string_view payload) {
  std::string bits = BitText(payload);
  // The front zeros are a no-op only for whole multiples of 5 bytes. A 1-byte payload has 8 bits,
  // gets two zeros and gives 2 letters, which UnpackLetters refuses.
  if (bits.size() % 5 != 0) bits.insert(0, 5 - bits.size() % 5, '0');
  std::string letters;
  letters.reserve(bits.size() / 5);
  for (std::size_t i = 0; i < bits.size(); i += 5) {
    int v = 0;
    // The five bits, most significant first, give v in 0..31, always a valid index into the 32
    // letters.
    for (std::size_t j = 0; j < 5; ++j) v = v * 2 + (bits[i + j] - '0');
    letters.push_back(kAlphabet[static_cast<std::size_t>(v)]);
  }
  return letters;
}

std::optional<std::string> UnpackLetters(std::string_view letters) {
  // Eight letters are 40 bits, exactly 5 bytes, so a multiple of 8 leaves no bits over at the end.
  if (letters.size() % 8 != 0) return std::nullopt;
  std::string out;
  out.reserve(letters.size() * 5 / 8);
  unsigned acc = 0;
  int bits = 0;
  for (char c : letters) {
    const std::size_t v = kAlphabet.find(c);
    if (v == std::string_view::npos) return std::nullopt;
    // acc never holds more than 12 bits: at most 7 pending plus 5 new. Each byte taken out is
    // masked off, leaving at most 4.
    acc = (acc << 5) | static_cast<unsigned>(v);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
      acc &= (1u << bits) - 1;
    }
  }
  return out;
}

}  // namespace score_scheme
