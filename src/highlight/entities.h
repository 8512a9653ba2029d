// The one place that knows which bytes HTML reserves and what they become.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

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

namespace detail {
constexpr std::array<bool, 256> MakeReservedTable() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = !EntityFor(static_cast<char>(c)).empty();
  return table;
}
inline constexpr std::array<bool, 256> kReserved = MakeReservedTable();
}  // namespace detail

/// Appends `text` to `out` with the four reserved bytes as entities; every
/// other byte, 8-bit ones included, is copied as it is.
inline void AppendEscaped(std::string& out, std::string_view text) {
  // Sized once, then filled: long comments and strings are the hot case.
  std::size_t extra = 0;
  for (char c : text) {
    if (detail::kReserved[static_cast<unsigned char>(c)]) extra += EntityFor(c).size() - 1;
  }
  if (extra == 0) {
    out.append(text);
    return;
  }
  std::size_t at = out.size();
  out.resize(at + text.size() + extra);
  char* write = out.data() + at;
  for (char c : text) {
    if (!detail::kReserved[static_cast<unsigned char>(c)]) {
      *write++ = c;
      continue;
    }
    std::string_view entity = EntityFor(c);
    write = std::copy(entity.begin(), entity.end(), write);
  }
}

}  // namespace lspcolor
