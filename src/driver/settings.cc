#include "driver/settings.h"

#include <array>

#include "driver/charset.h"

namespace lspcolor {
namespace {

bool TakeCharset(std::string_view value, Options& options) {
  if (!IsCharsetSetting(value)) return false;
  options.charset = value;
  return true;
}

bool TakeKeywords(std::string_view value, Options& options) {
  if (value == "exact") {
    options.keywordCase = KeywordCase::exact;
  } else if (value == "any-case") {
    options.keywordCase = KeywordCase::any;
  } else {
    return false;
  }
  return true;
}

bool TakeBlockComments(std::string_view value, Options& options) {
  if (value == "off") {
    options.blockComments = false;
  } else if (value == "on") {
    options.blockComments = true;
  } else {
    return false;
  }
  return true;
}

constexpr std::array<Setting, 3> kSettings = {{
    {"charset", "LSPCOLOR_CHARSET", "neither auto nor a character set label of the WHATWG Encoding Standard that a page of bytes can "
     "declare, such as utf-8 or windows-1252",
     &TakeCharset},
    {"keywords", "LSPCOLOR_KEYWORDS", "neither exact nor any-case", &TakeKeywords},
    {"blockComments", "LSPCOLOR_BLOCK_COMMENTS", "neither off nor on", &TakeBlockComments},
}};

}  // namespace

std::span<const Setting> Settings() { return kSettings; }

const Setting* FindSetting(std::string_view name) {
  for (const Setting& setting : kSettings) {
    if (setting.name == name) return &setting;
  }
  return nullptr;
}

}  // namespace lspcolor
