// A plain one-character-at-a-time highlighter to compare the real one with.
#pragma once

#include <string>
#include <string_view>

#include "highlight/line_highlighter.h"

namespace lspcolor::testing {

/// Same contract as HighlightLine.
void ReferenceHighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords,
                            std::string& out);

}  // namespace lspcolor::testing
