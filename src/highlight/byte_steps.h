// The two steps of the per-byte machine, HighlightCharacter and
// FinishLine, for a sink: included only where they are built for one
// (byte_rules.cc for the markup, token_highlighter.cc for the tokens).
#pragma once

#include "highlight/byte_rules.h"
#include "highlight/char_class.h"

namespace lspcolor {

template <HighlightSink Sink>
void HighlightCharacter(std::string_view line, std::size_t position, HighlightState& state,
                        const KeywordTable& keywords, Sink& out) {
  const char c = line[position];
  CloseNumberBefore({line, position}, state, out);
  ReopenBlockComment(state, out);
  switch (ClassOf(c)) {
    case CharClass::WordChar: HandleWordChar({line, position}, state, out); break;
    case CharClass::Digit: HandleDigit({line, position}, state, out); break;
    case CharClass::Operator: HandleOperator({line, position}, state, keywords, out); break;
    case CharClass::Semicolon: HandleSemicolon({line, position}, state, keywords, out); break;
    case CharClass::Quote: HandleQuote({line, position}, state, keywords, out); break;
    case CharClass::Hash: HandleHash(state, keywords, out); break;
    case CharClass::Other: HandleOther({line, position}, state, keywords, out); break;
  }
}

template <HighlightSink Sink>
void FinishLine(HighlightState& state, const KeywordTable& keywords, Sink& out) {
  // Looked at before the flush: a line that ends inside a word keeps its
  // number markup open into the next line.
  if (state.inNumber && !state.inWord) {
    CloseKind(TokenKind::number, state, out);
    state.inNumber = false;
  }
  FlushPendingWord(state, keywords, out);
  if (state.commentOpen) {
    CloseKind(TokenKind::comment, state, out);
    state.inComment = false;
    state.commentOpen = false;
    state.blockCloseFrom = 0;
  }
}

}  // namespace lspcolor
