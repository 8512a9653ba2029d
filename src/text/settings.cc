/*
 * Parses named text settings into an Options value and finds settings that don't go together. Each
 * row of kSettings ties a name to a Take function that checks one value and stores it, returning
 * false with the options untouched when the value is refused. Settings and FindSetting give access
 * to the rows. FindConflict looks at the finished Options, since a combination can only be judged
 * once its values are in.
 */
#include "text/settings.h"

#include <array>

#include "text/charset.h"

namespace lspcolor {
namespace {

bool TakeCharset(std::string_view value, Options& options) {
  if (!IsCharsetSetting(value)) return false;
  // Stored as a view in the letter case given, so the caller's string must outlive the options.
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

// "off" or "on" into `flag`; false, leaving it, for anything else.
bool TakeOnOff(std::string_view value, bool& flag) {
  if (value != "off" && value != "on") return false;
  flag = value == "on";
  return true;
}

bool TakeBlockComments(std::string_view value, Options& options) { return TakeOnOff(value, options.blockComments); }

bool TakeMarkup(std::string_view value, Options& options) {
  if (value == "font") {
    options.markup = Markup::font;
  } else if (value == "class") {
    options.markup = Markup::classes;
  } else {
    return false;
  }
  return true;
}

bool TakePalette(std::string_view value, Options& options) {
  if (value == "auto") {
    options.palette = Palette::automatic;
  } else if (value == "light") {
    options.palette = Palette::light;
  } else if (value == "dark") {
    options.palette = Palette::dark;
  } else if (value == "classic") {
    options.palette = Palette::classic;
  } else {
    return false;
  }
  return true;
}

bool TakeLineNumbers(std::string_view value, Options& options) { return TakeOnOff(value, options.lineNumbers); }

bool TakeSyntax(std::string_view value, Options& options) {
  if (value == "classic") {
    options.syntax = Syntax::classic;
  } else if (value == "autolisp") {
    options.syntax = Syntax::autolisp;
  } else if (value == "dcl") {
    options.syntax = Syntax::dcl;
  } else {
    return false;
  }
  return true;
}

constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Bytes that need no escape in an attribute, a URL's fragment or a CSS
// selector: a line's id stays one token everywhere it is written.
bool TakeIdPrefix(std::string_view value, Options& options) {
  // An empty value passes and clears the prefix; the emptiness test also guards front(). The first
  // byte must be a letter, so "a-1" is taken and "1a" refused.
  if (value.size() > kLongestIdPrefix || (!value.empty() && !IsAsciiLetter(value.front()))) return false;
  for (const char c : value) {
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '-') return false;
  }
  options.idPrefix = value;
  return true;
}

// The 63 in the idPrefix text is kLongestIdPrefix less the leading letter, so the two change
// together. FindConflict looks rows up by name, so a row renamed here must be renamed there too,
// or it reports a null setting.
constexpr std::array<Setting, 8> kSettings = {{
    {"charset", "LSPCOLOR_CHARSET", "neither auto nor a character set label of the WHATWG Encoding Standard that a page of bytes can "
     "declare, such as utf-8 or windows-1252",
     &TakeCharset},
    {"keywords", "LSPCOLOR_KEYWORDS", "neither exact nor any-case", &TakeKeywords},
    {"blockComments", "LSPCOLOR_BLOCK_COMMENTS", "neither off nor on", &TakeBlockComments},
    {"markup", "LSPCOLOR_MARKUP", "neither font nor class", &TakeMarkup},
    {"palette", "LSPCOLOR_PALETTE", "none of auto, light, dark and classic", &TakePalette},
    {"lineNumbers", "LSPCOLOR_LINE_NUMBERS", "neither off nor on", &TakeLineNumbers},
    {"syntax", "LSPCOLOR_SYNTAX", "none of classic, autolisp and dcl", &TakeSyntax},
    {"idPrefix", "LSPCOLOR_ID_PREFIX", "not a letter followed by at most 63 letters, digits, \"_\" and \"-\"",
     &TakeIdPrefix},
}};

}  // namespace

std::span<const Setting> Settings() { return kSettings; }

const Setting* FindSetting(std::string_view name) {
  for (const Setting& setting : kSettings) {
    if (setting.name == name) return &setting;
  }
  return nullptr;
}

// Reports one conflict at a time, the first in this order, as the setting at fault, the one it
// depends on and the value that one needs. With font markup, a dark palette and line numbers on,
// it names the palette.
Conflict FindConflict(const Options& options) {
  const Setting* const markup = FindSetting("markup");
  if (options.markup != Markup::classes) {
    if (options.palette != Palette::automatic) return {FindSetting("palette"), markup, "class"};
    if (options.lineNumbers) return {FindSetting("lineNumbers"), markup, "class"};
    if (!options.idPrefix.empty()) return {FindSetting("idPrefix"), markup, "class"};
  }
  // With font markup a prefix has already been reported above, so this concerns class markup only.
  if (!options.idPrefix.empty() && !options.lineNumbers) {
    return {FindSetting("idPrefix"), FindSetting("lineNumbers"), "on"};
  }
  return {};
}

}  // namespace lspcolor
