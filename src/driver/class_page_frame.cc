#include "driver/class_page_frame.h"

#include <algorithm>
#include <array>

#include "driver/page_frame.h"
#include "highlight/entities.h"
#include "lspcolor_stylesheet.h"

namespace lspcolor {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t kEscapePiece = 4 * 1024;

constexpr bool NeedsCssEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '&';
}

using Escaper = void (*)(std::string&, std::string_view);

// Appends `text` escaped a piece at a time, writing the line out in blocks
// whenever the next piece could take it past a block, so memory never
// follows the length of a name.
bool AppendInBlocks(Output& output, std::string_view text, Escaper escape, std::size_t longest) {
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, std::min(text.size(), kEscapePiece));
    if (output.line.size() + longest * piece.size() > kOutputBlockSize && !WriteLinePart(output)) return false;
    escape(output.line, piece);
    text.remove_prefix(piece.size());
  }
  return true;
}

// English: the page's own words are the line numbers' labels.
constexpr std::array<std::string_view, 3> kHeadStart = {"<!DOCTYPE html>"sv, "<html lang=\"en\">"sv, "<head>"sv};
constexpr std::array<std::string_view, 2> kMeta = {"<meta charset=\""sv, "\">"sv};
constexpr std::array<std::string_view, 2> kTitle = {"<title>"sv, "</title>"sv};
constexpr std::string_view kStyleStart = "<style>";
constexpr std::array<std::string_view, 2> kBackground = {"body { background-image: url(\""sv, "\"); }"sv};
constexpr std::array<std::string_view, 3> kHeadEnd = {"</style>"sv, "</head>"sv, "<body>"sv};
constexpr std::array<std::string_view, 2> kHeading = {"<h1>"sv, "</h1>"sv};
constexpr std::array<std::string_view, 2> kEpilogue = {"</body>"sv, "</html>"sv};

bool WriteEscapedLine(Output& output, const std::array<std::string_view, 2>& around, std::string_view text,
                      Escaper escape, std::size_t longest) {
  output.line.append(around[0]);
  if (!AppendInBlocks(output, text, escape, longest)) return false;
  output.line.append(around[1]);
  return EndLine(output);
}

bool WriteHtmlEscapedLine(Output& output, const std::array<std::string_view, 2>& around, std::string_view text) {
  return WriteEscapedLine(output, around, text, &AppendEscaped, kLongestEntity);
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

}  // namespace

void AppendCssStringEscaped(std::string& out, std::string_view text) {
  constexpr std::string_view kHex = "0123456789abcdef";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!NeedsCssEscape(byte)) {
      out.push_back(c);
      continue;
    }
    // The blank ends the escape, so a hex digit after it stays itself.
    out.push_back('\\');
    if (byte >= 0x10) out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
    out.push_back(' ');
  }
}

namespace {

// A line of the name between `around`, in the form `names`.
bool WriteNameLine(Output& output, const std::array<std::string_view, 2>& around, std::string_view name,
                   NameForm names) {
  output.line.append(around[0]);
  if (!AppendNameInBlocks(output, name, names)) return false;
  output.line.append(around[1]);
  return EndLine(output);
}

}  // namespace

bool WriteClassPrologue(std::string_view sourceFile, std::string_view background, std::string_view charset,
                        NameForm names, Output& output) {
  for (std::string_view line : kHeadStart) {
    if (!WriteLine(output, line)) return false;
  }
  if (!charset.empty() && !WriteHtmlEscapedLine(output, kMeta, charset)) return false;
  if (!WriteNameLine(output, kTitle, sourceFile, names) || !WriteLine(output, kStyleStart) ||
      !WriteStylesheet(output)) {
    return false;
  }
  if (!background.empty() &&
      !WriteEscapedLine(output, kBackground, background, &AppendCssStringEscaped, kLongestCssEscape)) {
    return false;
  }
  for (std::string_view line : kHeadEnd) {
    if (!WriteLine(output, line)) return false;
  }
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
  std::uint64_t fixed = kStylesheet.size() + 1;
  auto count = [&fixed](const auto& lines) {
    for (std::string_view line : lines) fixed += line.size() + 1;
  };
  count(kHeadStart);
  count(std::array{kStyleStart});
  count(kHeadEnd);
  count(kEpilogue);
  for (const auto* around : {&kMeta, &kTitle, &kBackground, &kHeading}) {
    fixed += (*around)[0].size() + (*around)[1].size() + 1;
  }
  return fixed + kLongestEntity * (2 * std::uint64_t{sourceFile.size()} + charset.size()) +
         kLongestCssEscape * std::uint64_t{background.size()};
}

}  // namespace lspcolor
