#include "support/convert.h"

#include "driver/page.h"

namespace lspcolor::testing {
namespace {

bool AppendToPage(void* context, std::string& line) {
  auto& page = *static_cast<std::string*>(context);
  page.append(line).push_back('\n');
  return true;
}

}  // namespace

std::string ConvertToPage(std::string_view fileBytes, std::string_view sourceFile, std::string_view background) {
  KeywordTable keywords;
  LoadKeywords(keywords);
  SourceText source = MakeSourceText(std::string(fileBytes));
  std::string page;
  WritePage(sourceFile, background, source, keywords, LineSink{&page, &AppendToPage});
  return page;
}

}  // namespace lspcolor::testing
