// The page's classification as data: the tokens of a text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "driver/source_text.h"
#include "highlight/line_highlighter.h"
#include "highlight/markup_kinds.h"
#include "highlight/token.h"

namespace lspcolor {

/// The most tokens a text can have: one a byte.
inline std::size_t MostTokens(std::string_view text) { return MakeSourceText(text).bytes.size(); }

/// Calls `add(token)` for each token of `text` (as MakeSourceText cuts it) with
/// `options`: in order, covering every byte exactly once, each of the kind
/// the page colours its bytes as. Adjacent bytes of one kind on one line are
/// merged into one token, so no two neighbours on a line share a kind. Each
/// line feed, with a carriage return right before it, is a token of its own
/// (lineEnd), and no other token crosses a line end. The kinds are read from
/// the markup of the line highlighter (markup_kinds.h), which is the page's
/// own, so they are the page's colours by construction. Besides the keyword
/// table it allocates one block of markup (long lines go in parts) and the
/// open fonts.
template <typename Add>
void ForEachToken(std::string_view text, const Options& options, Add&& add) {
  constexpr std::size_t kPartEnough = 64 * 1024;
  KeywordTable keywords;
  LoadKeywords(keywords, options.keywordCase);
  SourceText source = MakeSourceText(text);
  HighlightState state;
  OpenFonts fonts;
  std::string markup;
  markup.reserve(kPartEnough + kMostPastEnough);
  Token pending{0, 0, TokenKind::plain};
  auto take = [&](std::size_t at, std::size_t length, TokenKind kind) {
    if (pending.length != 0 && pending.kind == kind && pending.start + pending.length == at) {
      pending.length += length;
      return;
    }
    if (pending.length != 0) add(pending);
    pending = {at, length, kind};
  };
  while (HasMoreLines(source)) {
    const std::size_t lineStart = source.next;
    const std::string_view line = CutNextLine(source);
    std::size_t written = 0;
    for (std::size_t position = 0;;) {
      markup.clear();
      position = HighlightLinePart(line, position, state, keywords, markup, kPartEnough);
      if (position == line.size()) FinishLine(state, keywords, markup);
      written = ReadMarkupKinds(line, written, markup, fonts,
                                [&](std::size_t offset, std::size_t length, TokenKind kind) {
                                  take(lineStart + offset, length, kind);
                                });
      if (position == line.size()) break;
    }
    const std::size_t lineEnd = lineStart + line.size();
    if (source.next > lineEnd) {
      // Never merged: each line end is a token of its own.
      if (pending.length != 0) add(pending);
      pending = {lineEnd, source.next - lineEnd, TokenKind::lineEnd};
    }
  }
  if (pending.length != 0) add(pending);
}

/// The tokens of ForEachToken as a list. May throw std::bad_alloc.
inline std::vector<Token> TokensOf(std::string_view text, const Options& options) {
  std::vector<Token> tokens;
  ForEachToken(text, options, [&tokens](const Token& token) { tokens.push_back(token); });
  return tokens;
}

}  // namespace lspcolor
