// The one place that knows which bytes HTML reserves and what they become.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/scan16.h"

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

#if defined(LSPCOLOR_SCAN16)
/// The reserved bytes of the 16 at `at`, as bits.
inline unsigned ReservedIn16(const char* at) {
  const Bytes16 bytes = Load16(at);
  auto is = [bytes](char c) { return Equal16(bytes, Splat16(c)); };
  return Bits16(Or16(Or16(is('&'), is('<')), Or16(is('>'), is('"'))));
}

/// FindReserved sixteen bytes at a time (SSE2 is always there on x86-64).
inline const char* FindReservedBy16(const char* readable, const char* from, const char* end) {
  return FindBy16(readable, from, end, ReservedIn16, FindReservedPortable);
}
#endif

}  // namespace detail

/// The first of "&", "<", ">" and the double quote in [from, end), or end.
/// The bytes in [readable, from) may be read as well (readable <= from).
inline const char* FindReserved(const char* readable, const char* from, const char* end) {
#if defined(LSPCOLOR_SCAN16)
  return detail::FindReservedBy16(readable, from, end);
#else
  static_cast<void>(readable);
  return detail::FindReservedPortable(from, end);
#endif
}

/// Appends `text` to `out` with the four reserved bytes as entities; every
/// other byte, 8-bit ones included, is copied as it is. One pass: each run
/// between reserved bytes is found by FindReserved and copied whole.
inline void AppendEscaped(std::string& out, std::string_view text) {
  const char* const end = text.data() + text.size();
  for (const char* from = text.data();;) {
    const char* reserved = FindReserved(text.data(), from, end);
    out.append(from, static_cast<std::size_t>(reserved - from));
    if (reserved == end) return;
    out.append(EntityFor(*reserved));
    from = reserved + 1;
  }
}

/// The most bytes that escaping makes of one byte ("&quot;").
inline constexpr std::size_t kLongestEntity = 6;

}  // namespace lspcolor
