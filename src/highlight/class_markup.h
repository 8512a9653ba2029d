// The class markup of each kind of token: a span with the kind's class,
// for a stylesheet to colour; plain text and line ends stand as they are.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "highlight/palette.h"
#include "highlight/token.h"
#include "highlight/token_kinds.h"

namespace lspcolor {

namespace detail {

constexpr std::array<Fragment, kTokenKindCount> MakeSpanOpen() {
  std::array<Fragment, kTokenKindCount> open{};
  for (std::size_t kind = 0; kind < kTokenKindCount; ++kind) {
    const std::string_view css = kTokenKindRows[kind].cssClass;
    if (!css.empty()) open[kind].Append("<span class=\"").Append(css).Append("\">");
  }
  return open;
}

inline constexpr std::array<Fragment, kTokenKindCount> kSpanOpen = MakeSpanOpen();

}  // namespace detail

inline constexpr std::size_t kTokenKinds = kTokenKindCount;

/// The span that starts a token of `kind`: `<span class="lsp-keyword">`
/// and so on; empty for the kinds without a class (plain text, line ends,
/// symbols).
constexpr std::string_view SpanOpenFor(TokenKind kind) { return detail::kSpanOpen[static_cast<std::size_t>(kind)]; }

inline constexpr std::string_view kSpanClose = "</span>";

/// The longest span start of the classic reading's kinds, which are the
/// first eight.
inline constexpr std::size_t kLongestSpanOpen = [] {
  std::size_t longest = 0;
  for (std::size_t kind = 0; kind <= static_cast<std::size_t>(TokenKind::lineEnd); ++kind) {
    longest = std::max(longest, detail::kSpanOpen[kind].size);
  }
  return longest;
}();

namespace detail {

constexpr std::array<std::array<Fragment, kTokenKinds>, kTokenKinds> MakeSpanSwitch() {
  std::array<std::array<Fragment, kTokenKinds>, kTokenKinds> markup{};
  for (std::size_t from = 0; from < kTokenKinds; ++from) {
    for (std::size_t to = 0; to < kTokenKinds; ++to) {
      if (from == to) continue;
      if (kSpanOpen[from].size != 0) markup[from][to].Append(kSpanClose);
      markup[from][to].Append(kSpanOpen[to]);
    }
  }
  return markup;
}

}  // namespace detail

/// What goes between a byte of one kind and a byte of another on a line,
/// by the two kinds: the first one's span closed and the second one's
/// opened (empty for one kind, and where either is plain, its half).
inline constexpr std::array<std::array<Fragment, kTokenKinds>, kTokenKinds> kSpanSwitch = detail::MakeSpanSwitch();

}  // namespace lspcolor
