#include "driver/page_frame.h"

#include "highlight/entities.h"

namespace lspcolor {
namespace {

std::string Enclosed(std::string_view before, std::string_view text, std::string_view after) {
  std::string line(before);
  AppendEscaped(line, text);
  line.append(after);
  return line;
}

}  // namespace

std::array<std::string, 13> PrologueLines(std::string_view sourceFile, std::string_view background) {
  // Any background of one byte or more, blanks included, counts.
  std::string body = background.empty() ? std::string("<BODY >")
                                        : Enclosed("<BODY BACKGROUND=\"", background, "\">");
  return {
      "<HTML>",
      "<HEAD>",
      Enclosed("<TITLE>", sourceFile, "</TITLE>"),
      "</HEAD>",
      std::move(body),
      Enclosed("<CENTER><H1>", sourceFile, "</H1></CENTER>"),
      "<SCRIPT LANGUAGE=\"JavaScript\">",
      "<!--  Hide script contents from old browsers",
      "document.write(\"Last Modified: \" + document.lastModified)",
      "// End hiding of contents from old browsers  -->",
      "</SCRIPT>",
      "<HR SIZE=5>",
      "<PRE>",
  };
}

const std::array<std::string_view, 3>& EpilogueLines() {
  static constexpr std::array<std::string_view, 3> kLines = {"</PRE>", "</BODY>", "</HTML>"};
  return kLines;
}

bool WritePrologue(std::string_view sourceFile, std::string_view background, Output& output) {
  for (const std::string& text : PrologueLines(sourceFile, background)) {
    if (!WriteLine(output, text)) return false;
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
