// The highlighter one byte at a time, without the run fast paths, to check
// that those paths change nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/options.h"
#include "highlight/line_highlighter.h"
#include "highlight/token.h"
#include "highlight/token_sink.h"

namespace lspcolor::testing {

/// Same contract as HighlightLine, for either sink.
template <HighlightSink Sink>
void ReferenceHighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords, Sink& sink) {
  for (std::size_t position = 0; position < line.size(); ++position) {
    HighlightCharacter(line, position, state, keywords, sink);
  }
  FinishLine(state, keywords, sink);
}

/// The same, writing the page's markup.
void ReferenceHighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords,
                            std::string& out);

/// The tokens of `text` as ForEachToken gives them, from the per-byte
/// rules alone.
std::vector<Token> ReferenceTokensOf(std::string_view text, const Options& options);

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
