// Where a word ends: the first byte that is no letter, digit or "_". Words
// are most of code, and their lengths vary too much for a byte loop's exit
// to be predicted.
#pragma once

#include "text/scan16.h"

namespace lspcolor {

/// The bytes that go on a word: "A" to "Z", "a" to "z", "0" to "9" and "_".
constexpr bool IsWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  const unsigned folded = byte | 0x20u;  // upper case onto lower case, and nothing else onto a letter
  return (folded >= 'a' && folded <= 'z') || (byte >= '0' && byte <= '9') || byte == '_';
}

namespace detail {

/// FindWordEnd on any machine, a byte at a time.
inline const char* FindWordEndPortable(const char* from, const char* end) {
  while (from < end && IsWordByte(*from)) ++from;
  return from;
}

#if defined(LSPCOLOR_SCAN16)
/// The bytes of the 16 at `at` that do not go on a word, as bits. Each
/// range test shifts its range down to start at -128, so that one signed
/// compare checks both of its ends.
inline unsigned WordStops(const char* at) {
  const Bytes16 bytes = Load16(at);
  const Bytes16 letters = SignedLess16(Add16(Or16(bytes, Splat16(0x20)), Splat16(static_cast<char>(0x80 - 'a'))),
                                       Splat16(static_cast<char>(-128 + 26)));
  const Bytes16 digits =
      SignedLess16(Add16(bytes, Splat16(static_cast<char>(0x80 - '0'))), Splat16(static_cast<char>(-128 + 10)));
  const Bytes16 onWord = Or16(Or16(letters, digits), Equal16(bytes, Splat16('_')));
  return ~Bits16(onWord) & 0xFFFFu;
}

/// FindWordEnd sixteen bytes at a time.
inline const char* FindWordEndBy16(const char* readable, const char* from, const char* end) {
  return FindBy16(readable, from, end, WordStops, FindWordEndPortable);
}
#endif

}  // namespace detail

/// The first byte in [from, end) that does not go on a word, or end. The
/// bytes in [readable, from) may be read as well (readable <= from).
inline const char* FindWordEnd(const char* readable, const char* from, const char* end) {
#if defined(LSPCOLOR_SCAN16)
  return detail::FindWordEndBy16(readable, from, end);
#else
  static_cast<void>(readable);
  return detail::FindWordEndPortable(from, end);
#endif
}

}  // namespace lspcolor
