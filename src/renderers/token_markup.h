// Tokens as markup: each token of a reading in its kind's FONT tags or
// class span (token_kinds.h), its text escaped. The renderer owns the
// escaping; a lexer only says which bytes are of which kind.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/options.h"
#include "driver/output.h"
#include "highlight/class_markup.h"
#include "highlight/entities.h"
#include "highlight/size_bounds.h"
#include "highlight/token_kinds.h"

namespace lspcolor {

/// Parentheses take their depth's class, lsp-depth-1 to lsp-depth-8, round
/// again from the ninth: enough for a stylesheet to tell neighbours apart.
inline constexpr std::uint32_t kDepthClasses = 8;

namespace detail {

constexpr std::array<Fragment, kDepthClasses + 1> MakeParenthesisSpans() {
  std::array<Fragment, kDepthClasses + 1> spans{};
  spans[0].Append("<span class=\"").Append(RowOf(TokenKind::parenthesis).cssClass).Append("\">");
  for (std::uint32_t depth = 1; depth <= kDepthClasses; ++depth) {
    const char digit[] = {static_cast<char>('0' + depth), '\0'};
    spans[depth].Append("<span class=\"").Append(RowOf(TokenKind::parenthesis).cssClass).Append(" lsp-depth-");
    spans[depth].Append(std::string_view(digit, 1)).Append("\">");
  }
  return spans;
}

}  // namespace detail

/// The span of a parenthesis at `depth` (0: one that closes no list).
inline constexpr std::array<Fragment, kDepthClasses + 1> kParenthesisSpans = detail::MakeParenthesisSpans();

/// The most markup a token of one byte gets around it, in either markup.
inline constexpr std::size_t kLongestTokenMarkup = [] {
  std::size_t longest = 0;
  for (const TokenKindRow& row : kTokenKindRows) {
    longest = std::max(longest, row.fontOpen.size + row.fontClose.size);
    longest = std::max(longest, SpanOpenFor(row.kind).size() + kSpanClose.size());
  }
  for (const Fragment& span : kParenthesisSpans) longest = std::max(longest, span.size + kSpanClose.size());
  return longest;
}();

/// Writes tokens into the current line of `output`, as `markup` says. A
/// line that grows past a block goes out in parts of at most a block, as
/// the classic reading's lines do.
struct TokenMarkupWriter {
  Output& output;
  Markup markup = Markup::font;

  // The text of a token goes in pieces of at most this many bytes, each
  // written only while the line holds less than a block's worth.
  static constexpr std::size_t kPiece = kLongestRun;
  static constexpr std::size_t kPartEnough = kOutputBlockSize - kMostPastEnough;
  static_assert(kLongestEntity * kPiece + kLongestTokenMarkup <= kMostPastEnough);

  void operator()(TokenKind kind, std::string_view text, std::uint32_t depth) {
    std::string& line = output.line;
    if (line.size() >= kPartEnough) WriteLinePart(output);
    const TokenKindRow& row = RowOf(kind);
    std::string_view close;
    if (markup == Markup::font) {
      line.append(row.fontOpen.view());
      close = row.fontClose.view();
    } else if (kind == TokenKind::parenthesis) {
      line.append(kParenthesisSpans[depth == 0 ? 0 : (depth - 1) % kDepthClasses + 1].view());
      close = kSpanClose;
    } else if (!row.cssClass.empty()) {
      line.append(SpanOpenFor(kind));
      close = kSpanClose;
    }
    for (std::size_t at = 0;;) {
      AppendEscaped(line, text.substr(at, kPiece));
      at += kPiece;
      if (at >= text.size()) break;
      if (line.size() >= kPartEnough) WriteLinePart(output);
    }
    line.append(close);
  }
};

}  // namespace lspcolor
