// What the classic reading tells a renderer: kind events over the line's
// raw bytes. The rules and the fast runs say which bytes are of which kind
// and where a kind's markup opens and closes; each renderer (the page's
// FONT tags, the class markup, the tokens) does its own escaping and
// framing. Resolved at compile time: each renderer's target is a template
// argument, so the page costs what it did when the rules wrote it
// themselves.
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>

#include "highlight/token.h"

namespace lspcolor {

/// The events, each for bytes of the line in turn; `kind` is the kind of
/// the bytes, that of the innermost markup open (HighlightState::open):
/// - Word(kind, text): bytes of the word, digit or plain classes only
///   (char_class.h: no operator, quote, hash or semicolon among them);
///   Text(kind, text): any bytes; Byte(kind, c): any one byte.
/// - FindStop(readable, from, end): where in [from, end) the target wants
///   a string's text cut: its first double quote at the latest, or end
///   (the bytes in [readable, from) may be read too); Passed(kind, text):
///   bytes it passed over. Each byte it stops at comes as a Byte or as a
///   string's closing quote.
/// - Open(kind): the markup of a number, string or comment opens;
///   Close(kind): the innermost open closes, and `kind` is the one the
///   reading ends (number markup may stay open while a string or comment
///   opens inside it, and its close then ends the inner one).
/// - Whole tokens, in markup of their own: Operator(c), Hash(),
///   Keyword(word), Number(digits), and a string's quotes with its markup,
///   StringOpenQuote() and StringCloseQuote(kind) (which closes the
///   innermost markup; `kind` is the quote's).
/// - Size(): how much the target holds, in its own units, for the bounds
///   of a step; Flush(): hands on what it gathered.
template <typename S>
concept HighlightSink = requires(S& sink, std::string_view text, char c, TokenKind kind, const char* at) {
  { sink.Size() } -> std::convertible_to<std::size_t>;
  sink.Word(kind, text);
  sink.Text(kind, text);
  sink.Byte(kind, c);
  { sink.FindStop(at, at, at) } -> std::convertible_to<const char*>;
  sink.Passed(kind, text);
  sink.Open(kind);
  sink.Close(kind);
  sink.Operator(c);
  sink.Hash();
  sink.Keyword(text);
  sink.Number(text);
  sink.StringOpenQuote();
  sink.StringCloseQuote(kind);
  sink.Flush();
};

/// A sink for whole lines: StartRun(line, chunk) gives the sink that a
/// fast run of `line` reports to (one that gathers markup in `chunk`, a
/// RunChunk of the run's own, or the sink itself), flushed at the run's
/// end.
template <typename S>
concept LineSink = HighlightSink<S> && requires(S& sink, std::string_view line, typename S::RunChunk& chunk) {
  { sink.StartRun(line, chunk) } -> HighlightSink;
};

}  // namespace lspcolor
