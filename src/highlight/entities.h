// The one place that knows which bytes HTML reserves and what they become.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lspcolor {

/// The entity for "&", "<", ">" and the double quote; empty for every other
/// byte, which is written unchanged.
constexpr std::string_view EntityFor(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return {};
  }
}

constexpr bool IsReserved(char c) { return c == '&' || c == '<' || c == '>' || c == '"'; }

namespace detail {

/// FindReserved on any machine: eight bytes at a time, each tested for the
/// four values at once; a word that holds one is then read byte by byte.
inline const char* FindReservedPortable(const char* from, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  // Nonzero when some byte of `word` equals `byte` (the classic zero-byte
  // test on word ^ byte: exact about whether, not about where).
  auto holds = [](std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (kOnes * byte);
    return (x - kOnes) & ~x & kHighs;
  };
  while (end - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    if (holds(word, '&') | holds(word, '<') | holds(word, '>') | holds(word, '"')) break;
    from += 8;
  }
  while (from < end && !IsReserved(*from)) ++from;
  return from;
}

#if defined(__SSE2__)
/// FindReserved with SSE2 (always there on x86-64): sixteen bytes a step.
inline const char* FindReservedSse2(const char* from, const char* end) {
  const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<');
  const __m128i gt = _mm_set1_epi8('>'), quot = _mm_set1_epi8('"');
  while (end - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, amp), _mm_cmpeq_epi8(bytes, lt)),
                                      _mm_or_si128(_mm_cmpeq_epi8(bytes, gt), _mm_cmpeq_epi8(bytes, quot)));
    if (const int mask = _mm_movemask_epi8(hits)) return from + __builtin_ctz(static_cast<unsigned>(mask));
    from += 16;
  }
  return FindReservedPortable(from, end);
}
#endif

}  // namespace detail

/// The first of "&", "<", ">" and the double quote in [from, end), or end.
inline const char* FindReserved(const char* from, const char* end) {
#if defined(__SSE2__)
  return detail::FindReservedSse2(from, end);
#else
  return detail::FindReservedPortable(from, end);
#endif
}

/// Appends `text` to `out` with the four reserved bytes as entities; every
/// other byte, 8-bit ones included, is copied as it is. One pass: each run
/// between reserved bytes is found by FindReserved and copied whole.
inline void AppendEscaped(std::string& out, std::string_view text) {
  const char* const end = text.data() + text.size();
  for (const char* from = text.data();;) {
    const char* reserved = FindReserved(from, end);
    out.append(from, static_cast<std::size_t>(reserved - from));
    if (reserved == end) return;
    out.append(EntityFor(*reserved));
    from = reserved + 1;
  }
}

}  // namespace lspcolor
