// Turns one source line into the text of one output line: many bytes in
// one step wherever the per-byte rules (byte_rules.h) would give nothing
// but copies, whole tokens or escaped text, those rules everywhere else.
// Either writes the page's markup or reports to a token sink
// (token_sink.h). The differential test and the fuzz target hold the runs
// to the rules, for both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "highlight/byte_rules.h"
#include "highlight/highlight_state.h"
#include "highlight/keywords.h"
#include "highlight/markup_sink.h"
#include "highlight/sink.h"
#include "highlight/size_bounds.h"

namespace lspcolor {

/// Reports the highlighted text of `line` (one source line without its
/// line end; no NUL) to `sink`, reading and updating `state`. Markup still
/// open at the end of the line (a string, number markup) is left open.
/// Built for MarkupSink and TokenSink.
///
/// The result is exactly that of HighlightCharacter for every position in
/// turn followed by FinishLine; runs of bytes that would only be copied are
/// copied in one step.
template <LineSink Sink>
void HighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords, Sink& sink);

/// HighlightLine in parts, so that a long line can be written out in blocks:
/// highlights `line` from `position` on into `sink` and returns where it
/// stopped, which is the end of the line or, once the sink holds at least
/// `enough` (sink.Size()), an earlier position to go on from. Each call adds
/// at most kMostPastEnough beyond `enough`. Parts from 0 to the end of the
/// line, followed by FinishLine, give the output of one HighlightLine call,
/// however the sink was emptied between them.
template <LineSink Sink>
std::size_t HighlightLinePart(std::string_view line, std::size_t position, HighlightState& state,
                              const KeywordTable& keywords, Sink& sink, std::size_t enough);

/// The same two, appending the page's markup to `out`.
inline void HighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords,
                          std::string& out) {
  MarkupSink sink{out};
  HighlightLine(line, state, keywords, sink);
}
inline std::size_t HighlightLinePart(std::string_view line, std::size_t position, HighlightState& state,
                                     const KeywordTable& keywords, std::string& out, std::size_t enough) {
  MarkupSink sink{out};
  return HighlightLinePart(line, position, state, keywords, sink, enough);
}

}  // namespace lspcolor
