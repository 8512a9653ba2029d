#include "driver/page_settings.h"

#include <cstdlib>
#include <string_view>

#include "driver/charset.h"

namespace lspcolor {

PageSettings ReadPageSettings() {
  PageSettings settings;
  if (const char* charset = std::getenv("LSPCOLOR_CHARSET"); charset != nullptr && *charset != '\0') {
    const std::string_view value = charset;
    if (IsCharsetSetting(value)) {
      settings.options.charset = value;
    } else {
      settings.problem = Problem::badCharset;
      settings.badValue = charset;
      return settings;
    }
  }
  if (const char* keywords = std::getenv("LSPCOLOR_KEYWORDS"); keywords != nullptr && *keywords != '\0') {
    const std::string_view value = keywords;
    if (value == "any-case") {
      settings.options.keywordCase = KeywordCase::any;
    } else if (value != "exact") {
      settings.problem = Problem::badKeywordCase;
      settings.badValue = keywords;
    }
  }
  return settings;
}

}  // namespace lspcolor
