// The highlighter as its rules read: one step per byte, no runs.
#include "support/reference_highlighter.h"

namespace lspcolor::testing {

void ReferenceHighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords,
                            std::string& out) {
  for (std::size_t position = 0; position < line.size(); ++position) {
    HighlightCharacter(line, position, state, keywords, out);
  }
  FinishLine(state, keywords, out);
}

}  // namespace lspcolor::testing
