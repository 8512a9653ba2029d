// The class markup of each kind of token: a span with the kind's class,
// for a stylesheet to colour; plain text and line ends stand as they are.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "highlight/palette.h"
#include "highlight/token.h"

namespace lspcolor {

namespace detail {

using namespace std::string_view_literals;

// In the order of TokenKind.
inline constexpr std::array<std::string_view, 8> kSpanOpen = {
    ""sv,
    "<span class=\"lsp-keyword\">"sv,
    "<span class=\"lsp-hash\">"sv,
    "<span class=\"lsp-comment\">"sv,
    "<span class=\"lsp-string\">"sv,
    "<span class=\"lsp-number\">"sv,
    "<span class=\"lsp-operator\">"sv,
    ""sv,
};

}  // namespace detail

inline constexpr std::size_t kTokenKinds = detail::kSpanOpen.size();

/// The span that starts a token of `kind`: `<span class="lsp-keyword">`
/// and so on; empty for plain text and line ends.
constexpr std::string_view SpanOpenFor(TokenKind kind) { return detail::kSpanOpen[static_cast<std::size_t>(kind)]; }

inline constexpr std::string_view kSpanClose = "</span>";

/// The longest span start.
inline constexpr std::size_t kLongestSpanOpen = [] {
  std::size_t longest = 0;
  for (std::string_view open : detail::kSpanOpen) longest = std::max(longest, open.size());
  return longest;
}();

namespace detail {

constexpr std::array<std::array<Fragment, kTokenKinds>, kTokenKinds> MakeSpanSwitch() {
  std::array<std::array<Fragment, kTokenKinds>, kTokenKinds> markup{};
  for (std::size_t from = 0; from < kTokenKinds; ++from) {
    for (std::size_t to = 0; to < kTokenKinds; ++to) {
      if (from == to) continue;
      if (!kSpanOpen[from].empty()) markup[from][to].Append(kSpanClose);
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
