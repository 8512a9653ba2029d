#include "driver/page.h"

#include "driver/page_frame.h"
#include "highlight/line_highlighter.h"

namespace lspcolor {
namespace {

// The line loop: every line through the run's one highlighter state. A line
// whose markup outgrows a block goes out in several writes; any other line
// in one.
bool WriteSourceLines(SourceText& source, HighlightState& state, const KeywordTable& keywords,
                      Output& output) {
  while (HasMoreLines(source)) {
    const std::string_view line = CutNextLine(source);
    std::size_t position = 0;
    while ((position = HighlightLinePart(line, position, state, keywords, output.line, kOutputBlockSize)) <
           line.size()) {
      if (!WriteLinePart(output)) return false;
    }
    FinishLine(state, keywords, output.line);
    if (!EndLine(output)) return false;
  }
  return true;
}

}  // namespace

bool WritePage(std::string_view sourceFile, std::string_view background, SourceText& source,
               const KeywordTable& keywords, Output& output) {
  return WritePrologue(sourceFile, background, output) && WritePageLines(source, keywords, output) &&
         WriteEpilogue(output);
}

bool WritePageLines(SourceText& source, const KeywordTable& keywords, Output& output) {
  HighlightState state;
  return WriteSourceLines(source, state, keywords, output);
}

}  // namespace lspcolor
