// The highlighter one byte at a time, without the run fast paths, to check
// that those paths change nothing.
#pragma once

#include <string>
#include <string_view>

#include "highlight/line_highlighter.h"

namespace lspcolor::testing {

/// Same contract as HighlightLine.
void ReferenceHighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords,
                            std::string& out);

/// The keyword table, loaded once.
inline const KeywordTable& LoadedKeywords() {
  static const KeywordTable table = [] {
    KeywordTable loaded;
    LoadKeywords(loaded);
    return loaded;
  }();
  return table;
}

}  // namespace lspcolor::testing
