// The one line loop: it cuts the text into lines and drives a reading (a
// lexer and its state) into a renderer (FONT page lines, class markup
// lines, tokens). Which reading is had from the syntax setting, here
// (WithReading); which renderer from the markup setting, in the renderer
// table (renderer_table.h), or by the caller that wants tokens.
//
// A reading reports in one of two kinds of events, named by its `Events`
// tag: the classic reading speaks the sink events of highlight/sink.h and
// may stop a long line part way (so the renderer can hand on what it
// holds); the lexers of src/lexers report `emit(kind, bytes, depth)` for
// whole lines. A renderer gives the target for each (Target).
#pragma once

#include <cstddef>
#include <string_view>

#include "text/options.h"
#include "text/source_text.h"
#include "highlight/highlight_state.h"
#include "highlight/keywords.h"
#include "highlight/line_highlighter.h"
#include "lexers/autolisp_lexer.h"
#include "lexers/dcl_lexer.h"

namespace lspcolor {

/// The event tags: a reading's `Events` is one of them.
struct ClassicEvents {};
struct KindEvents {};

/// Where a line ends in the text: the offset of its line end and how long
/// that is (0 for a last line without one).
struct LineEnd {
  std::size_t at = 0;
  std::size_t length = 0;
};

/// The classic reading: the line highlighter, in parts.
struct ClassicReading {
  using Events = ClassicEvents;
  HighlightState state;
  KeywordTable keywords;

  template <typename Sink>
  std::size_t LexPart(std::string_view line, std::size_t position, Sink& sink, std::size_t enough) {
    return HighlightLinePart(line, position, state, keywords, sink, enough);
  }
  template <typename Sink>
  void FinishLine(Sink& sink) {
    lspcolor::FinishLine(state, keywords, sink);
  }
};

/// A lexer's reading: each line whole, `lex(line, state, emit)`.
template <typename State, typename Lex>
struct LexedReading {
  using Events = KindEvents;
  State state;
  Lex lex;

  template <typename Emit>
  std::size_t LexPart(std::string_view line, std::size_t, Emit& emit, std::size_t) {
    lex(line, state, emit);
    return line.size();
  }
  template <typename Emit>
  void FinishLine(Emit&) {}
};

inline constexpr auto kLexAutolisp = [](std::string_view line, AutolispState& state, auto& emit) {
  LexAutolispLine(line, state, emit);
};
inline constexpr auto kLexDcl = [](std::string_view line, DclState& state, auto& emit) {
  LexDclLine(line, state, emit);
};
using AutolispReading = LexedReading<AutolispState, decltype(kLexAutolisp)>;
using DclReading = LexedReading<DclState, decltype(kLexDcl)>;

/// Calls `use(reading)` with the reading `options.syntax` names, made
/// before anything is written (the classic one's keywords are loaded
/// first, so memory that runs out for them leaves no output begun), and
/// returns its result.
template <typename Use>
auto WithReading(const Options& options, Use&& use) {
  switch (options.syntax) {
    case Syntax::autolisp: {
      AutolispReading reading{};
      return use(reading);
    }
    case Syntax::dcl: {
      DclReading reading{};
      return use(reading);
    }
    case Syntax::classic: break;
  }
  ClassicReading reading;
  reading.state.blockComments = options.blockComments;
  LoadKeywords(reading.keywords, options.keywordCase);
  return use(reading);
}

/// Drives `reading` over the lines of `text` (as MakeSourceText cuts it)
/// into `renderer`: Begin, then for each line StartLine, the line's events
/// (handed on with HandOnPart whenever the reading stops part way, once
/// the target holds renderer.kPartEnough), the reading's line end and the
/// renderer's, and Finish. False as soon as the renderer says a write
/// failed.
template <typename Reading, typename Renderer>
bool RenderLines(std::string_view text, Reading& reading, Renderer& renderer) {
  SourceText source = MakeSourceText(text);
  auto target = renderer.Target(typename Reading::Events{}, source.bytes);
  if (!renderer.Begin()) return false;
  while (HasMoreLines(source)) {
    const std::size_t lineStart = source.next;
    const std::string_view line = CutNextLine(source);
    renderer.StartLine();
    std::size_t position = 0;
    while ((position = reading.LexPart(line, position, target, Renderer::kPartEnough)) < line.size()) {
      if (!renderer.HandOnPart(target)) return false;
    }
    reading.FinishLine(target);
    const std::size_t lineEnd = lineStart + line.size();
    if (!renderer.EndLine(target, LineEnd{lineEnd, source.next - lineEnd})) return false;
  }
  return renderer.Finish(target);
}

}  // namespace lspcolor
