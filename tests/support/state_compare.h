// Compares two highlighter states on everything that carries meaning (the
// markup they hold open included); `escaped` is worked out afresh for
// every quote and carries nothing. And two token sinks, on their tokens;
// and what two class sinks carry.
#pragma once

#include <algorithm>

#include "highlight/class_sink.h"
#include "highlight/line_highlighter.h"
#include "highlight/token_sink.h"

namespace lspcolor::testing {

inline bool SameState(const HighlightState& a, const HighlightState& b) {
  return a.inString == b.inString && a.inComment == b.inComment && a.commentOpen == b.commentOpen &&
         a.inNumber == b.inNumber && a.stringOpening == b.stringOpening && a.inWord == b.inWord &&
         a.word == b.word && a.open == b.open;
}

inline bool SameToken(const Token& a, const Token& b) {
  return a.start == b.start && a.length == b.length && a.kind == b.kind;
}

inline bool SameTokens(const TokenSink& a, const TokenSink& b) {
  return std::equal(a.tokens.begin(), a.tokens.end(), b.tokens.begin(), b.tokens.end(), SameToken) &&
         SameToken(a.pending, b.pending) && a.next == b.next;
}

inline bool SameSpans(const ClassSpans& a, const ClassSpans& b) {
  return a.current == b.current;
}

}  // namespace lspcolor::testing
