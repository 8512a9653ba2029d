#include "support/convert.h"

#include "driver/output.h"
#include "driver/page.h"

namespace lspcolor::testing {

std::string ConvertToPage(std::string_view fileBytes, std::string_view sourceFile, std::string_view background) {
  KeywordTable keywords;
  LoadKeywords(keywords);
  SourceText source = MakeSourceText(fileBytes);
  ByteBuffer page;
  Output output;
  output.capture = &page;
  WritePage(sourceFile, background, source, keywords, output);
  return std::string(page.view());
}

}  // namespace lspcolor::testing
