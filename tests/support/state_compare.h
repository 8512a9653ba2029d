// Compares two highlighter states on everything that carries meaning;
// `escaped` is worked out afresh for every quote and carries nothing.
#pragma once

#include "highlight/line_highlighter.h"

namespace lspcolor::testing {

inline bool SameState(const HighlightState& a, const HighlightState& b) {
  return a.inString == b.inString && a.inComment == b.inComment && a.commentOpen == b.commentOpen &&
         a.inNumber == b.inNumber && a.stringOpening == b.stringOpening && a.inWord == b.inWord &&
         a.word == b.word;
}

}  // namespace lspcolor::testing
