#include "driver/page.h"

#include <string>

#include "driver/page_frame.h"
#include "highlight/line_highlighter.h"

namespace lspcolor {

bool WritePage(std::string_view sourceFile, std::string_view background, SourceText& source,
               const KeywordTable& keywords, LineSink sink) {
  std::string line;  // every output line is built here, then written
  HighlightState state;
  return WritePrologue(sourceFile, background, line, sink) &&
         WriteSourceLines(source, state, keywords, line, sink) && WriteEpilogue(line, sink);
}

}  // namespace lspcolor
