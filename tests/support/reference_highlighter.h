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
inline const KeywordTable& LoadedKeywords(KeywordCase letterCase = KeywordCase::exact) {
  static const KeywordTable tables[2] = {[] {
                                           KeywordTable loaded;
                                           LoadKeywords(loaded, KeywordCase::exact);
                                           return loaded;
                                         }(),
                                         [] {
                                           KeywordTable loaded;
                                           LoadKeywords(loaded, KeywordCase::any);
                                           return loaded;
                                         }()};
  return tables[letterCase == KeywordCase::any ? 1 : 0];
}

}  // namespace lspcolor::testing
