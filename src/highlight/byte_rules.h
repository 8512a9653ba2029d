// The highlighter's rules, one byte at a time: for each class of byte what
// it reports in code, in a string and in a comment (as kind events,
// sink.h), and what it changes in the state. This is what the page means; the fast runs of the line
// highlighter only take many bytes in one step where these rules allow it,
// and must give the same bytes and the same state. The rules are inline
// templates:
// HighlightCharacter runs one for each byte the runs leave, and a call
// each would cost more than most of them do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "highlight/char_class.h"
#include "highlight/entities.h"
#include "highlight/highlight_state.h"
#include "highlight/keywords.h"
#include "highlight/markup_sink.h"
#include "highlight/sink.h"
#include "text/utf8_sequence.h"

namespace lspcolor {

/// A byte of a line: the line (without its line end) and the byte's offset.
struct LineCursor {
  std::string_view line;
  std::size_t position;
};

/// Whether `state` is in code: neither in a string nor in a comment.
inline bool InCode(const HighlightState& state) { return !state.inComment && !state.inString; }

/// The kind of the bytes that come now: that of the innermost markup open.
inline TokenKind KindNow(const HighlightState& state) { return state.open.Innermost(); }

/// The markup of `kind` opens.
template <HighlightSink Sink>
void OpenKind(TokenKind kind, HighlightState& state, Sink& out) {
  state.open.Push(kind);
  out.Open(kind);
}

/// The innermost markup closes, which the reading ends as `kind`'s.
template <HighlightSink Sink>
void CloseKind(TokenKind kind, HighlightState& state, Sink& out) {
  state.open.Pop();
  out.Close(kind);
}

/// The one byte at `at`, or the byte `c` known to stand there (which a
/// target then need not look up), of the kind the bytes now are; a byte of
/// the word, digit or plain classes as a word.
template <HighlightSink Sink>
void ReportByte(LineCursor at, const HighlightState& state, Sink& out) {
  out.Byte(KindNow(state), at.line[at.position]);
}
template <HighlightSink Sink>
void ReportByte(char c, const HighlightState& state, Sink& out) {
  out.Byte(KindNow(state), c);
}
template <HighlightSink Sink>
void ReportWordByte(LineCursor at, const HighlightState& state, Sink& out) {
  out.Word(KindNow(state), at.line.substr(at.position, 1));
}

/// Whether the quote at `at` is escaped. Only the two bytes before it
/// count: one backslash escapes it, a backslash that is itself preceded by
/// one does not.
inline bool IsEscapedQuote(LineCursor at) {
  if (at.position == 0 || at.line[at.position - 1] != '\\') return false;
  return at.position < 2 || at.line[at.position - 2] != '\\';
}

/// Comment: whether the semicolon at `at`, which opens a comment, opens a
/// block comment: the setting is on and a "|" follows right away.
inline bool OpensBlockComment(LineCursor at, const HighlightState& state) {
  return state.blockComments && at.position + 1 < at.line.size() && at.line[at.position + 1] == '|';
}

/// Comment: whether the semicolon at `at` closes the block comment the
/// state is in: it comes right after a "|" that is not the opening one.
inline bool ClosesBlockComment(LineCursor at, const HighlightState& state) {
  return state.inBlockComment && at.position > state.blockCloseFrom && at.line[at.position - 1] == '|';
}

/// Adds the `count` bytes at `at` to the word being collected (starting one
/// if there is none). The word's bytes stand side by side in the line, so
/// this only lengthens the view.
inline void ExtendWord(LineCursor at, HighlightState& state, std::size_t count = 1) {
  if (state.word.empty()) {
    state.word = at.line.substr(at.position, count);
  } else {
    state.word = {state.word.data(), state.word.size() + count};
  }
  state.inWord = true;
}

/// Writes the word being collected, if any, as keyword or plain text
/// (WriteWord), and ends it.
template <HighlightSink Sink>
void FlushPendingWord(HighlightState& state, const KeywordTable& keywords, Sink& out) {
  if (!state.inWord) return;
  WriteWord(state.word, keywords, out, KindNow(state));
  state.word = {};
  state.inWord = false;
}

/// Number: closes number markup before the byte at `at` unless it keeps
/// it open, a word is being collected (then the word holds the number's
/// bytes) or it goes on a well-formed UTF-8 character that the markup holds
/// the first bytes of: markup never stands inside a character.
template <HighlightSink Sink>
void CloseNumberBefore(LineCursor at, HighlightState& state, Sink& out) {
  const char c = at.line[at.position];
  if (state.inNumber && !state.inWord && !KeepsNumberOpen(c) && !ContinuesUtf8Character(at.line, at.position)) {
    CloseKind(TokenKind::number, state, out);
    state.inNumber = false;
  }
}

/// Word: a letter or "_" goes on the word in code; in a string or comment
/// it is copied.
template <HighlightSink Sink>
void HandleWordChar(LineCursor at, HighlightState& state, Sink& out) {
  if (InCode(state)) {
    ExtendWord(at, state);
  } else {
    ReportWordByte(at, state, out);
  }
}

/// Number: a digit opens number markup in code when no word and no number
/// is open; it goes on a word that is open, and is copied otherwise.
template <HighlightSink Sink>
void HandleDigit(LineCursor at, HighlightState& state, Sink& out) {
  if (!state.inNumber && InCode(state) && !state.inWord) {
    OpenKind(TokenKind::number, state, out);
    state.inNumber = true;
  }
  if (state.inWord) {
    ExtendWord(at, state);
  } else {
    ReportWordByte(at, state, out);
  }
}

/// Operator: ends the word; in code the byte is an operator token, in a
/// string or comment a byte of theirs.
template <HighlightSink Sink>
void HandleOperator(LineCursor at, HighlightState& state, const KeywordTable& keywords, Sink& out) {
  FlushPendingWord(state, keywords, out);
  if (InCode(state)) {
    out.Operator(at.line[at.position]);
  } else {
    ReportByte(at, state, out);
  }
}

/// Comment: ends the word; in code a semicolon opens a comment that runs to
/// the line end, unless it is the line's last byte; with block comments on,
/// one followed by "|" runs to the next "|;" instead, whose ";" closes it,
/// and ends a number's markup still open. The ";" is copied.
template <HighlightSink Sink>
void HandleSemicolon(LineCursor at, HighlightState& state, const KeywordTable& keywords, Sink& out) {
  FlushPendingWord(state, keywords, out);
  if (InCode(state) && at.position + 1 < at.line.size()) {
    state.inComment = true;
    state.commentOpen = true;
    if (OpensBlockComment(at, state)) {
      state.inBlockComment = true;
      state.blockCloseFrom = at.position + 2;
      // Every byte of a block is comment: the markup of a number that a
      // word kept open ("1a;|") ends before it.
      if (state.inNumber) {
        CloseKind(TokenKind::number, state, out);
        state.inNumber = false;
      }
    }
    OpenKind(TokenKind::comment, state, out);
    ReportByte(';', state, out);
    return;
  }
  ReportByte(';', state, out);
  if (ClosesBlockComment(at, state)) {
    CloseKind(TokenKind::comment, state, out);
    state.inComment = false;
    state.commentOpen = false;
    state.inBlockComment = false;
  }
}

/// Comment: a block comment that goes on from an earlier line opens its
/// markup again at the line's first byte, so that each page line holds
/// its own.
template <HighlightSink Sink>
void ReopenBlockComment(HighlightState& state, Sink& out) {
  if (state.inBlockComment && !state.commentOpen) {
    state.inComment = true;
    state.commentOpen = true;
    OpenKind(TokenKind::comment, state, out);
  }
}

/// String: ends the word; a quote that is not escaped opens a string in
/// code and closes the string it is in; in a comment it is a byte of it.
template <HighlightSink Sink>
void HandleQuote(LineCursor at, HighlightState& state, const KeywordTable& keywords, Sink& out) {
  FlushPendingWord(state, keywords, out);
  state.escaped = IsEscapedQuote(at);
  if (InCode(state) && !state.escaped) {
    OpenKind(TokenKind::string, state, out);
    state.stringOpening = true;
  }
  ReportByte('"', state, out);
  if (!state.inComment && state.inString && !state.escaped) {
    CloseKind(TokenKind::string, state, out);
    state.inString = false;
  }
  if (state.stringOpening) {
    state.stringOpening = false;
    state.inString = true;
  }
}

/// Hash: ends the word; a hash token in code, a byte of a string or
/// comment elsewhere.
template <HighlightSink Sink>
void HandleHash(HighlightState& state, const KeywordTable& keywords, Sink& out) {
  FlushPendingWord(state, keywords, out);
  if (InCode(state)) {
    out.Hash();
  } else {
    ReportByte('#', state, out);
  }
}

/// Plain: ends the word; the byte is of the kind the bytes now are.
template <HighlightSink Sink>
void HandleOther(LineCursor at, HighlightState& state, const KeywordTable& keywords, Sink& out) {
  FlushPendingWord(state, keywords, out);
  ReportWordByte(at, state, out);
}

/// One step of the machine: the number check, a block comment's markup
/// opened again, then the handler of the class of the byte at `position` of
/// `line`. Built for the renderers of markup_sink.h, class_sink.h and
/// token_sink.h.
template <HighlightSink Sink>
void HighlightCharacter(std::string_view line, std::size_t position, HighlightState& state,
                        const KeywordTable& keywords, Sink& out);

/// The line-end steps: closes number markup (unless a word is open), flushes
/// the word, closes a comment's markup (a block comment goes on).
template <HighlightSink Sink>
void FinishLine(HighlightState& state, const KeywordTable& keywords, Sink& out);

/// The same two, writing the page's markup into `out`.
inline void HighlightCharacter(std::string_view line, std::size_t position, HighlightState& state,
                               const KeywordTable& keywords, std::string& out) {
  MarkupSink sink{out};
  HighlightCharacter(line, position, state, keywords, sink);
}
inline void FinishLine(HighlightState& state, const KeywordTable& keywords, std::string& out) {
  MarkupSink sink{out};
  FinishLine(state, keywords, sink);
}

}  // namespace lspcolor
