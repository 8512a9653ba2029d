// Turns one source line into the text of one output line: many bytes in
// one step wherever the per-byte rules (byte_rules.h) would give nothing
// but copies, whole tokens or escaped text, those rules everywhere else.
// The differential test and the fuzz target hold the runs to the rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "highlight/byte_rules.h"
#include "highlight/highlight_state.h"
#include "highlight/keywords.h"
#include "highlight/size_bounds.h"

namespace lspcolor {

/// Appends the highlighted text of `line` (one source line without its line
/// end; no NUL) to `out`, reading and updating `state`. Markup still open at
/// the end of the line (a string, number markup) is left open.
///
/// The result is exactly that of HighlightCharacter for every position in
/// turn followed by FinishLine; runs of bytes that would only be copied are
/// copied in one step.
void HighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords,
                   std::string& out);

/// HighlightLine in parts, so that a long line can be written out in blocks:
/// highlights `line` from `position` on into `out` and returns where it
/// stopped, which is the end of the line or, once `out` holds at least
/// `enough` bytes, an earlier position to go on from. Each call adds at
/// most kMostPastEnough bytes beyond `enough`. Parts from 0 to the end of the
/// line, followed by FinishLine, give the bytes of one HighlightLine call,
/// however `out` was emptied between them.
std::size_t HighlightLinePart(std::string_view line, std::size_t position, HighlightState& state,
                              const KeywordTable& keywords, std::string& out, std::size_t enough);

}  // namespace lspcolor
