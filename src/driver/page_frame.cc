#include "driver/page_frame.h"

#include <algorithm>

#include "highlight/entities.h"

namespace lspcolor {
namespace {

constexpr std::size_t kEscapePiece = 4 * 1024;

// Appends `text` escaped to the current line a piece at a time, writing the
// line out in blocks whenever the next piece could take it past a block.
bool AppendEscapedInBlocks(Output& output, std::string_view text) {
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, std::min(text.size(), kEscapePiece));
    if (output.line.size() + kLongestEntity * piece.size() > kOutputBlockSize && !WriteLinePart(output)) return false;
    AppendEscaped(output.line, piece);
    text.remove_prefix(piece.size());
  }
  return true;
}

}  // namespace

std::vector<FrameLine> PrologueLines(std::string_view sourceFile, std::string_view background,
                                     std::string_view charset) {
  // Any background of one byte or more, blanks included, counts.
  const FrameLine body =
      background.empty() ? FrameLine{"<BODY >", {}, {}} : FrameLine{"<BODY BACKGROUND=\"", background, "\">"};
  std::vector<FrameLine> lines = {
      {"<HTML>", {}, {}},
      {"<HEAD>", {}, {}},
      {"<TITLE>", sourceFile, "</TITLE>"},
      {"</HEAD>", {}, {}},
      body,
      {"<CENTER><H1>", sourceFile, "</H1></CENTER>"},
      {"<SCRIPT LANGUAGE=\"JavaScript\">", {}, {}},
      {"<!--  Hide script contents from old browsers", {}, {}},
      {"document.write(\"Last Modified: \" + document.lastModified)", {}, {}},
      {"// End hiding of contents from old browsers  -->", {}, {}},
      {"</SCRIPT>", {}, {}},
      {"<HR SIZE=5>", {}, {}},
      {"<PRE>", {}, {}},
  };
  if (!charset.empty()) {
    lines.insert(lines.begin() + 2, {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=", charset, "\">"});
  }
  return lines;
}

const std::array<std::string_view, 3>& EpilogueLines() {
  static constexpr std::array<std::string_view, 3> kLines = {"</PRE>", "</BODY>", "</HTML>"};
  return kLines;
}

bool WritePrologue(std::string_view sourceFile, std::string_view background, std::string_view charset,
                   Output& output) {
  for (const FrameLine& line : PrologueLines(sourceFile, background, charset)) {
    output.line.append(line.before);
    if (!AppendEscapedInBlocks(output, line.escaped)) return false;
    output.line.append(line.after);
    if (!EndLine(output)) return false;
  }
  return true;
}

bool WriteEpilogue(Output& output) {
  for (std::string_view text : EpilogueLines()) {
    if (!WriteLine(output, text)) return false;
  }
  return true;
}

}  // namespace lspcolor
