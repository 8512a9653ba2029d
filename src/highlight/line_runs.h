// The fast runs of a line: whole tokens, 16-byte scans and many bytes in
// one event wherever the per-byte rules allow, and the loop that hands
// every other byte to those rules. Each run reports kind events (sink.h)
// to a renderer's target: the markup ones gather theirs in a chunk, the
// token one counts.
// Included only where the highlighter is built for a sink:
// line_highlighter.cc for the markup, token_highlighter.cc for the tokens,
// so that a program that writes pages carries no token code.
#pragma once

#include <algorithm>

#include "highlight/byte_rules.h"
#include "highlight/char_class.h"
#include "highlight/entities.h"
#include "highlight/line_highlighter.h"
#include "highlight/size_bounds.h"
#include "highlight/word_scan.h"

namespace lspcolor {
namespace runs {

// A word longer than every keyword is written as it is, so all but its last
// longestEntry + 1 bytes can go out at once: nothing else is written while a
// word is collected, and what stays pending is still too long to be a
// keyword. A huge word thus never has to be held until its end.
template <HighlightSink Sink>
void SpillLongWord(HighlightState& state, const KeywordTable& keywords, Sink& out) {
  if (state.word.size() < kSpillWordAt) return;
  const std::size_t spilled = state.word.size() - (keywords.longestEntry + 1);
  out.Word(KindNow(state), state.word.substr(0, spilled));
  state.word.remove_prefix(spilled);
}

// The end of the run of decimal digits at `from` in `text`.
inline std::size_t DigitsEnd(std::string_view text, std::size_t from) {
  while (from < text.size() && ClassOf(text[from]) == CharClass::Digit) ++from;
  return from;
}

// The end of the word at `from` in `text`, all of which may be read.
inline std::size_t WordEnd(std::string_view text, std::size_t from) {
  const char* const start = text.data();
  return static_cast<std::size_t>(FindWordEnd(start, start + from, start + text.size()) - start);
}

// Most words, numbers, strings and operators are followed by one blank:
// taken with them, it costs no trip through the class switch. Returns the
// position after the blank, if there is one at `position` (at most the end
// of `window`). Only in code.
template <HighlightSink Run>
std::size_t TakeBlank(std::string_view window, std::size_t position, Run& run) {
  if (position == window.size() || window[position] != ' ') return position;
  run.Byte(TokenKind::plain, ' ');
  return position + 1;
}

// The rest of a string, from `position` (after its opening quote) to the
// end of `window`, its bytes of `kind`: cut where the target asks
// (FindStop), escaped quotes kept inside, and the first quote that is not
// escaped closing the string markup. Returns where it stopped;
// `state.inString` says whether the string goes on. The caller keeps
// `state.open`, so that a string opened and closed in one run costs it
// nothing.
template <HighlightSink Run>
[[gnu::always_inline]] inline std::size_t TakeStringRun(std::string_view line, std::string_view window, std::size_t position,
                          TokenKind kind, HighlightState& state, Run& run) {
  const char* const base = window.data();
  const char* const end = base + window.size();
  for (const char* at = base + position; at < end;) {
    const char* const stop = run.FindStop(line.data(), at, end);
    run.Passed(kind, {at, static_cast<std::size_t>(stop - at)});
    if (stop == end) break;
    at = stop + 1;
    if (*stop == '"') {
      const std::size_t quoteAt = static_cast<std::size_t>(stop - base);
      state.escaped = IsEscapedQuote({line, quoteAt});
      if (!state.escaped) {
        run.StringCloseQuote(kind);
        state.inString = false;
        return quoteAt + 1;
      }
    }
    run.Byte(kind, *stop);
  }
  return window.size();
}

// Where the block comment the state is in closes: the position of its
// closing ";" from `position` on, or the end of `window`.
inline std::size_t BlockCommentCloseIn(std::string_view window, std::size_t position, const HighlightState& state) {
  for (std::size_t at = window.find(';', position); at != std::string_view::npos; at = window.find(';', at + 1)) {
    if (ClosesBlockComment({window, at}, state)) return at;
  }
  return window.size();
}

// Where a token of a code run left off, and whether the run stops there.
struct Taken {
  std::size_t position;
  bool stop = false;
};

// Ends the run at `position`, with all its markup handed on.
template <HighlightSink Run>
Taken StopAt(std::size_t position, Run& run) {
  run.Flush();
  return {position, true};
}

// Whether escaping all the rest of the window from `position` keeps the
// step within kMostPerStep.
template <HighlightSink Run>
bool RoomToEscapeRest(std::string_view window, std::size_t position, std::size_t outStart, const Run& run) {
  return run.Size() - outStart + kLongestEntity * (window.size() - position) <= kMostPerStep;
}

// The cases of a code run, one per class of byte. Each is forced inline so
// that the compiler optimises the run as one loop: inlined late, as
// functions called once are, they cost about half a percent more
// instructions on real code.

// Blanks and other plain bytes: copied as they are.
template <HighlightSink Run>
[[gnu::always_inline]] inline std::size_t TakePlain(std::string_view window, std::size_t position, Run& run) {
  std::size_t end = position + 1;
  while (end < window.size() && ClassOf(window[end]) == CharClass::Other) ++end;
  run.Word(TokenKind::plain, window.substr(position, end - position));
  return end;
}

// An operator: its whole markup as one fragment, and the blank after it.
template <HighlightSink Run>
[[gnu::always_inline]] inline std::size_t TakeOperator(std::string_view window, std::size_t position, Run& run) {
  run.Operator(window[position]);
  return TakeBlank(window, position + 1, run);
}

// A hash sign: its whole markup as one fragment.
template <HighlightSink Run>
[[gnu::always_inline]] inline std::size_t TakeHash(std::size_t position, Run& run) {
  run.Hash();
  return position + 1;
}

// A whole word, as keyword or as plain text, and the blank after it. A
// word that runs to the end of the window stays pending, since it may go
// on.
template <HighlightSink Run>
[[gnu::always_inline]] inline Taken TakeWord(std::string_view line, std::string_view window, std::size_t position,
                                             HighlightState& state, const KeywordTable& keywords, Run& run) {
  const std::size_t end = WordEnd(window, position);
  if (end == window.size()) {
    ExtendWord({line, position}, state, end - position);
    SpillLongWord(state, keywords, run);
    return StopAt(end, run);
  }
  const std::string_view word = window.substr(position, end - position);
  if (IsKeywordIn(keywords, word, line.data() + line.size())) {
    run.Keyword(word);
  } else {
    run.Word(TokenKind::plain, word);
  }
  return {TakeBlank(window, end, run)};
}

// Decimal digits and then a byte that closes the number at once (anything
// but a hex letter or "x"): the whole markup, and the blank after it. A
// number that may go on into a word is left to the per-byte rules.
template <HighlightSink Run>
[[gnu::always_inline]] inline Taken TakeNumber(std::string_view window, std::size_t position, Run& run) {
  const std::size_t end = DigitsEnd(window, position);
  if (end == window.size() || KeepsNumberOpen(window[end])) return StopAt(position, run);
  run.Number(window.substr(position, end - position));
  return {TakeBlank(window, end, run)};
}

// A quote: an escaped one opens nothing outside a string; any other opens
// a string, taken to its closing quote and the blank after it. A string
// that runs to the end of the window stays open; one whose escaping could
// take the step past its bound is left to the next step.
template <HighlightSink Run>
[[gnu::always_inline]] inline Taken TakeQuote(std::string_view line, std::string_view window, std::size_t position,
                                              std::size_t outStart, HighlightState& state, Run& run) {
  if (IsEscapedQuote({line, position})) {
    state.escaped = true;
    run.Byte(TokenKind::plain, '"');
    return {position + 1};
  }
  if (!RoomToEscapeRest(window, position, outStart, run)) return StopAt(position, run);
  state.escaped = false;
  run.StringOpenQuote();
  state.inString = true;
  position = TakeStringRun(line, window, position + 1, TokenKind::string, state, run);
  if (state.inString) {
    state.open.Push(TokenKind::string);
    return StopAt(position, run);
  }
  return {TakeBlank(window, position, run)};
}

// A semicolon: one that ends its line starts no comment; any other opens a
// comment that takes the rest of the window, escaped. One whose escaping
// could take the step past its bound, or that opens a block comment, is
// left to the next step.
template <HighlightSink Run>
[[gnu::always_inline]] inline Taken TakeSemicolon(std::string_view line, std::string_view window,
                                                  std::size_t position, std::size_t outStart, HighlightState& state,
                                                  Run& run) {
  if (position + 1 == line.size()) {
    run.Byte(TokenKind::plain, ';');
    return {position + 1};
  }
  if (!RoomToEscapeRest(window, position, outStart, run) || OpensBlockComment({line, position}, state)) {
    return StopAt(position, run);
  }
  OpenKind(TokenKind::comment, state, run);
  run.Byte(TokenKind::comment, ';');
  state.inComment = true;
  state.commentOpen = true;
  run.Text(TokenKind::comment, window.substr(position + 1));  // hands on what was gathered first
  return {window.size(), true};
}

// Code outside words and numbers, in one loop: each token by the function
// of its class. Stops at the end of `window`, where a token says so, or
// once it has added kCodeRunMarkup of output.
template <LineSink Sink>
std::size_t TakeCodeRun(std::string_view line, std::string_view window, std::size_t position,
                        HighlightState& state, const KeywordTable& keywords, Sink& sink) {
  typename Sink::RunChunk chunk;
  decltype(auto) run = sink.StartRun(line, chunk);
  const std::size_t outStart = run.Size();
  const std::size_t full = outStart + kCodeRunMarkup;
  while (position < window.size() && run.Size() < full) {
    const CharClass cls = ClassOf(window[position]);
    // Parentheses are about a third of the tokens of Lisp: tested first,
    // they skip the indirect jump of the switch.
    if (cls == CharClass::Operator) {
      position = TakeOperator(window, position, run);
      continue;
    }
    Taken taken{position};
    switch (cls) {
      case CharClass::Other: taken = {TakePlain(window, position, run)}; break;
      case CharClass::Operator: break;  // taken above
      case CharClass::Hash: taken = {TakeHash(position, run)}; break;
      case CharClass::WordChar: taken = TakeWord(line, window, position, state, keywords, run); break;
      case CharClass::Digit: taken = TakeNumber(window, position, run); break;
      case CharClass::Quote: taken = TakeQuote(line, window, position, outStart, state, run); break;
      case CharClass::Semicolon: taken = TakeSemicolon(line, window, position, outStart, state, run); break;
    }
    if (taken.stop) return taken.position;
    position = taken.position;
  }
  run.Flush();
  return position;
}

// Copies, in one step, a run of bytes whose per-byte rules would only have
// copied them, given whole tokens or escaped them; a run stops after
// kLongestRun bytes at the latest. Returns where the run ends; the byte
// there, if any, gets the per-byte rules.
template <LineSink Sink>
std::size_t TakeRun(std::string_view line, std::size_t position, HighlightState& state,
                    const KeywordTable& keywords, Sink& sink) {
  const std::string_view window = line.substr(0, position + std::min(kLongestRun, line.size() - position));
  if (state.inWord) {
    // The number check is off while a word is collected.
    const std::size_t end = WordEnd(window, position);
    if (end > position) ExtendWord({line, position}, state, end - position);
    SpillLongWord(state, keywords, sink);
    return end;
  }
  if (state.inNumber) return position;  // the next byte may close the markup
  if (state.inBlockComment) {
    // Its markup opens again by the rules; then it runs escaped up to the
    // ";" that closes it, which the rules take.
    if (!state.commentOpen) return position;
    const std::size_t end = BlockCommentCloseIn(window, position, state);
    sink.Text(KindNow(state), window.substr(position, end - position));
    return end;
  }
  if (state.inComment) {
    // A comment runs to the line end, every byte its text, quotes inert.
    sink.Text(KindNow(state), window.substr(position));
    return window.size();
  }
  if (state.inString) {
    typename Sink::RunChunk chunk;
    decltype(auto) run = sink.StartRun(line, chunk);
    position = TakeStringRun(line, window, position, KindNow(state), state, run);
    if (!state.inString) state.open.Pop();
    run.Flush();
    return position;
  }
  return TakeCodeRun(line, window, position, state, keywords, sink);
}

}  // namespace runs

template <LineSink Sink>
std::size_t HighlightLinePart(std::string_view line, std::size_t position, HighlightState& state,
                              const KeywordTable& keywords, Sink& sink, std::size_t enough) {
  while (position < line.size() && sink.Size() < enough) {
    position = runs::TakeRun(line, position, state, keywords, sink);
    if (position >= line.size()) break;
    HighlightCharacter(line, position, state, keywords, sink);
    ++position;
  }
  return position;
}

template <LineSink Sink>
void HighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords, Sink& sink) {
  HighlightLinePart(line, 0, state, keywords, sink, static_cast<std::size_t>(-1));
  FinishLine(state, keywords, sink);
}

}  // namespace lspcolor
