#include "convert/class_page_frame.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "convert/class_lines.h"
#include "convert/page_frame.h"
#include "highlight/entities.h"
#include "text/utf8_sequence.h"
#include "lspcolor_stylesheet.h"

namespace lspcolor {
namespace {

using namespace std::string_view_literals;

constexpr bool NeedsCssEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '&';
}

// English: the page's own words are the line numbers' labels.
constexpr std::array<std::string_view, 3> kHeadStart = {"<!DOCTYPE html>"sv, "<html lang=\"en\">"sv, "<head>"sv};
constexpr std::array<std::string_view, 2> kMeta = {"<meta charset=\""sv, "\">"sv};
// A phone lays a page without it out at a desktop's width, the code a few
// pixels high; with it the block scrolls sideways in the phone's width.
constexpr std::string_view kViewport = "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
constexpr std::array<std::string_view, 2> kTitle = {"<title>"sv, "</title>"sv};
constexpr std::string_view kStyleStart = "<style>";
constexpr std::array<std::string_view, 2> kBackground = {"body { background-image: url(\""sv, "\"); }"sv};
constexpr std::array<std::string_view, 2> kHeadEnd = {"</style>"sv, "</head>"sv};
// The body carries the block's classes, so that the whole page takes the
// block's palette (the stylesheet's body.lspcolor).
constexpr std::array<std::string_view, 2> kBody = {"<body class=\""sv, "\">"sv};
constexpr std::array<std::string_view, 2> kHeading = {"<h1>"sv, "</h1>"sv};
constexpr std::array<std::string_view, 2> kEpilogue = {"</body>"sv, "</html>"sv};

// A line of `text` (a name, a label) between `around`, in the form `names`.
bool WriteNameLine(Output& output, const std::array<std::string_view, 2>& around, std::string_view text,
                   NameForm names) {
  output.line.append(around[0]);
  if (!AppendNameInBlocks(output, text, names)) return false;
  output.line.append(around[1]);
  return EndLine(output);
}

// The stylesheet's own lines as they are, in blocks, ended by a line end
// when its last line lacks one.
bool WriteStylesheet(Output& output) {
  for (std::string_view rest = kStylesheet; !rest.empty();) {
    const std::string_view block = rest.substr(0, std::min(rest.size(), kOutputBlockSize));
    output.line.append(block);
    rest.remove_prefix(block.size());
    if (!WriteLinePart(output)) return false;
  }
  return kStylesheet.ends_with('\n') || EndLine(output);
}

// "\HEX " for `point`: the blank ends the escape, so a hex digit after it
// stays itself.
void AppendCssEscape(std::string& out, std::uint32_t point) {
  out.push_back('\\');
  AppendHex(out, point, "0123456789abcdef");
  out.push_back(' ');
}

}  // namespace

void AppendCssStringEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (NeedsCssEscape(byte)) {
      AppendCssEscape(out, byte);
    } else {
      out.push_back(c);
    }
  }
}

void AppendCssStringCodePoints(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    const std::uint32_t point = CodePointAt(text, at, length);
    if (point >= 0x80 || NeedsCssEscape(static_cast<unsigned char>(point))) {
      AppendCssEscape(out, point);
    } else {
      out.push_back(text[at]);
    }
    at += length;
  }
}

bool WriteClassPrologue(std::string_view sourceFile, std::string_view background, std::string_view charset,
                        Palette palette, NameForm names, Output& output) {
  for (std::string_view line : kHeadStart) {
    if (!WriteLine(output, line)) return false;
  }
  if (!charset.empty() && !WriteNameLine(output, kMeta, charset, NameForm::asGiven)) return false;
  if (!WriteLine(output, kViewport) || !WriteNameLine(output, kTitle, sourceFile, names) || !WriteLine(output, kStyleStart) ||
      !WriteStylesheet(output)) {
    return false;
  }
  if (!background.empty()) {
    static constexpr NameEscaper kCssString = {&AppendCssStringEscaped, &AppendCssStringCodePoints,
                                               kLongestCssEscape};
    output.line.append(kBackground[0]);
    if (!AppendNameInBlocks(output, background, names, kCssString)) return false;
    output.line.append(kBackground[1]);
    if (!EndLine(output)) return false;
  }
  for (std::string_view line : kHeadEnd) {
    if (!WriteLine(output, line)) return false;
  }
  if (!WriteNameLine(output, kBody, PaletteClasses(palette), NameForm::asGiven)) return false;
  return WriteNameLine(output, kHeading, sourceFile, names);
}

bool WriteClassEpilogue(Output& output) {
  for (std::string_view line : kEpilogue) {
    if (!WriteLine(output, line)) return false;
  }
  return true;
}

std::uint64_t ClassFrameSizeBound(std::string_view sourceFile, std::string_view background,
                                  std::string_view charset) {
  std::uint64_t fixed = kStylesheet.size() + (kStylesheet.ends_with('\n') ? 0 : 1);  // as WriteStylesheet ends it
  auto count = [&fixed](const auto& lines) {
    for (std::string_view line : lines) fixed += line.size() + 1;
  };
  count(kHeadStart);
  count(std::array{kViewport, kStyleStart});
  fixed += PaletteClasses(Palette::classic).size();  // the longest
  count(kHeadEnd);
  count(kEpilogue);
  // Each line only where the page has it: the bound is then exact for
  // names and backgrounds whose every byte is at its longest.
  auto line = [&fixed](const std::array<std::string_view, 2>& around, std::size_t written) {
    if (written > 0) fixed += around[0].size() + around[1].size() + 1;
  };
  line(kMeta, charset.size());
  line(kTitle, 1);
  line(kBackground, background.size());
  line(kBody, 1);
  line(kHeading, 1);
  return fixed + kLongestNameByte * 2 * std::uint64_t{sourceFile.size()} + kLongestEntity * charset.size() +
         kLongestCssEscape * std::uint64_t{background.size()};
}

}  // namespace lspcolor
