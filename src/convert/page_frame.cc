#include "convert/page_frame.h"

#include <algorithm>
#include <cstdint>

#include "text/charset.h"
#include "highlight/entities.h"
#include "text/utf8_sequence.h"

namespace lspcolor {
namespace {

constexpr std::size_t kEscapePiece = 4 * 1024;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// AppendEscaped, each NUL (which a parser turns into U+FFFD, or drops) as
// kNulReference: raw, it is what a page must never hold.
void AppendEscapedName(std::string& out, std::string_view text) {
  for (std::size_t nul; (nul = text.find('\0')) != std::string_view::npos; text.remove_prefix(nul + 1)) {
    AppendEscaped(out, text.substr(0, nul));
    out.append(kNulReference);
  }
  AppendEscaped(out, text);
}

// Appends valid UTF-8 with each character beyond ASCII as a reference.
void AppendReferences(std::string& out, std::string_view text) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::size_t ascii = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    AppendEscapedName(out, text.substr(ascii, at - ascii));
    std::size_t length = 0;
    out.append("&#x");
    AppendHex(out, CodePointAt(text, at, length), kHexDigits);
    out.push_back(';');
    at += length;
    ascii = at;
  }
  AppendEscapedName(out, text.substr(ascii));
}

}  // namespace

void AppendHex(std::string& out, std::uint32_t value, std::string_view digits) {
  char reversed[8];
  std::size_t count = 0;
  do {
    reversed[count++] = digits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (count > 0) out.push_back(reversed[--count]);
}

const NameEscaper kHtmlNames = {&AppendEscapedName, &AppendReferences, kLongestNameByte};

// Appends `text` as `form` says to the current line a piece at a time,
// writing the line out in blocks whenever the next piece could take it past
// a block (a reference, at most 10 bytes for 4, is shorter than an entity a
// byte). Pieces of a text written as references end at a character's end.
bool AppendNameInBlocks(Output& output, std::string_view text, NameForm form, const NameEscaper& escaper) {
  if (form == NameForm::references && !IsValidUtf8(text)) form = NameForm::asGiven;
  while (!text.empty()) {
    std::size_t size = std::min(text.size(), kEscapePiece);
    if (form == NameForm::references) {
      while (size < text.size() && IsContinuationByte(text[size])) ++size;
    }
    const std::string_view piece = text.substr(0, size);
    if (output.line.size() + escaper.longest * piece.size() > kOutputBlockSize && !WriteLinePart(output)) {
      return false;
    }
    (form == NameForm::references ? escaper.references : escaper.asGiven)(output.line, piece);
    text.remove_prefix(piece.size());
  }
  return true;
}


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
                   NameForm names, Output& output) {
  for (const FrameLine& line : PrologueLines(sourceFile, background, charset)) {
    output.line.append(line.before);
    if (!AppendNameInBlocks(output, line.escaped, names)) return false;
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
