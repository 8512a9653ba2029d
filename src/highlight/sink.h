// What the highlighter tells its output: the rules and the fast runs say
// what they do with each byte, and a sink turns that into markup (the
// page's FONT tags) or into tokens. Resolved at compile time: each sink is
// a template argument, so the markup costs what it did when the rules
// wrote it themselves.
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>

#include "highlight/token.h"

namespace lspcolor {

/// The events, each for bytes of the line in turn:
/// - Copy(text), CopyByte(c): bytes of the line as they are, in the
///   innermost open font; Escape(text): the same with the reserved bytes
///   as entities; Entity(c): one reserved byte as its entity.
/// - Open(kind): opens the markup of a number, string or comment;
///   CloseFont() closes the innermost open font, whichever it is (number
///   markup may stay open while a string or comment opens inside it, and
///   its close then ends the inner one); CloseComment() likewise, with the
///   comment's italics.
/// - Whole tokens, in markup of their own: Operator(c), Hash(),
///   Keyword(word), Number(digits), and a string's quotes with its markup,
///   StringOpenQuote() and StringCloseQuote() (which closes the innermost
///   font).
/// - Size(): how much the sink holds, in its own units, for the bounds of
///   a step; Flush(): hands on what it gathered.
template <typename S>
concept HighlightSink = requires(S& sink, std::string_view text, char c, TokenKind kind) {
  { sink.Size() } -> std::convertible_to<std::size_t>;
  sink.Copy(text);
  sink.CopyByte(c);
  sink.Escape(text);
  sink.Entity(c);
  sink.Open(kind);
  sink.CloseFont();
  sink.CloseComment();
  sink.Operator(c);
  sink.Hash();
  sink.Keyword(text);
  sink.Number(text);
  sink.StringOpenQuote();
  sink.StringCloseQuote();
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
