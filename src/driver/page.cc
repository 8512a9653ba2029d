#include "driver/page.h"

#include <string>

#include "driver/page_frame.h"
#include "highlight/line_highlighter.h"

namespace lspcolor {
namespace {

// The line loop: every line through the run's one highlighter state, each
// built in the reused `buffer`.
bool WriteSourceLines(SourceText& source, HighlightState& state, const KeywordTable& keywords,
                      std::string& buffer, LineSink sink) {
  while (HasMoreLines(source)) {
    buffer.clear();
    HighlightLine(CutNextLine(source), state, keywords, buffer);
    if (!WriteLine(sink, buffer)) return false;
  }
  return true;
}

}  // namespace

bool WritePage(std::string_view sourceFile, std::string_view background, SourceText& source,
               const KeywordTable& keywords, LineSink sink) {
  std::string line;  // every output line is built here, then written
  HighlightState state;
  return WritePrologue(sourceFile, background, line, sink) &&
         WriteSourceLines(source, state, keywords, line, sink) && WriteEpilogue(line, sink);
}

}  // namespace lspcolor
