// Where a word ends: the first byte that is no letter, digit or "_". Words
// are most of code, and their lengths vary too much for a byte loop's exit
// to be predicted.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "highlight/scan16.h"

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

#if defined(__SSE2__)
/// The bytes of the 16 at `at` that do not go on a word, as bits. Each
/// range test shifts its range down to start at -128, so that one signed
/// compare checks both of its ends.
inline unsigned WordStops(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i letters = _mm_cmplt_epi8(
      _mm_add_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8(static_cast<char>(0x80 - 'a'))),
      _mm_set1_epi8(static_cast<char>(-128 + 26)));
  const __m128i digits = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0'))),
                                        _mm_set1_epi8(static_cast<char>(-128 + 10)));
  const __m128i onWord = _mm_or_si128(_mm_or_si128(letters, digits), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
  return ~static_cast<unsigned>(_mm_movemask_epi8(onWord)) & 0xFFFFu;
}

/// FindWordEnd with SSE2.
inline const char* FindWordEndSse2(const char* readable, const char* from, const char* end) {
  return FindBy16(readable, from, end, WordStops, FindWordEndPortable);
}
#endif

}  // namespace detail

/// The first byte in [from, end) that does not go on a word, or end. The
/// bytes in [readable, from) may be read as well (readable <= from).
inline const char* FindWordEnd(const char* readable, const char* from, const char* end) {
#if defined(__SSE2__)
  return detail::FindWordEndSse2(readable, from, end);
#else
  static_cast<void>(readable);
  return detail::FindWordEndPortable(from, end);
#endif
}

}  // namespace lspcolor
