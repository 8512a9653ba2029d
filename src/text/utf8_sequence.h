// Well-formed UTF-8, one character at a time: what the character set check
// declares UTF-8 by, what keeps markup out of a character's bytes, and the
// code points a page writes as references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lspcolor {

/// The length of the well-formed sequence at `at` (its lead byte at least
/// 0x80, `end` past the last byte that may be read), or 0. The range of the
/// second byte rules out overlong forms, surrogates and code points past
/// U+10FFFF.
inline std::size_t MultiByteLength(const unsigned char* at, const unsigned char* end) {
  const unsigned char lead = *at;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - at) < length || at[1] < low || at[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((at[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

/// The length of the well-formed UTF-8 character at the start of `text`
/// (1 for ASCII), or 0 when it is ill-formed, cut short or `text` is empty.
inline std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  return *at < 0x80 ? 1 : MultiByteLength(at, at + text.size());
}

/// Whether the byte at `position` of `text` is a continuation byte of a
/// well-formed character that starts before it.
inline bool ContinuesUtf8Character(std::string_view text, std::size_t position) {
  if ((static_cast<unsigned char>(text[position]) & 0xC0) != 0x80) return false;
  for (std::size_t back = 1; back <= 3 && back <= position; ++back) {
    const std::size_t lead = position - back;
    if ((static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) continue;
    return Utf8SequenceLength(text.substr(lead)) > back;
  }
  return false;
}

/// The code point of the character at `at` of `text`, which is valid
/// UTF-8, and its length in bytes.
inline std::uint32_t CodePointAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t next = 1; next < length; ++next) point = point << 6 | (text[at + next] & 0x3F);
  return point;
}

}  // namespace lspcolor
