// The one place that knows which bytes HTML reserves and what they become.
#pragma once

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
  std::size_t plainStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!detail::kReserved[static_cast<unsigned char>(text[i])]) continue;
    out.append(text, plainStart, i - plainStart);
    out.append(EntityFor(text[i]));
    plainStart = i + 1;
  }
  out.append(text, plainStart, text.size() - plainStart);
}

}  // namespace lspcolor
