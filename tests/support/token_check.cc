#include "support/token_check.h"

#include <array>

#include "text/source_text.h"
#include "support/page_check.h"
#include "text/utf8_sequence.h"
#include "support/reference_highlighter.h"

namespace lspcolor::testing {
namespace {

// How the page shows a byte of each kind, by TokenKind.
const std::array<ShownByte, 8> kLookOfKind = {{
    {"", false},         // plain
    {"#0000FF", true},   // keyword
    {"#0000FF", true},   // hash
    {"#008000", false},  // comment
    {"#FF0000", false},  // string
    {"#800080", false},  // number
    {"#800000", false},  // operator
    {"", false},         // line end, never shown
}};

std::string At(std::size_t offset) { return " at byte " + std::to_string(offset); }

// Whether `html`, the highlighted `line`, puts a tag between two bytes of
// a well-formed UTF-8 character.
bool MarkupInsideACharacter(std::string_view line, std::string_view html) {
  std::size_t shown = 0;
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      if (shown < line.size() && ContinuesUtf8Character(line, shown)) return true;
      i = html.find('>', i) + 1;
      continue;
    }
    i = html[i] == '&' ? html.find(';', i) + 1 : i + 1;
    ++shown;
  }
  return false;
}

std::string ShapeProblem(std::string_view bytes, const std::vector<Token>& tokens) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (token.start != next) return "gap or overlap" + At(next);
    if (ContinuesUtf8Character(bytes, token.start)) return "token starts inside a character" + At(next);
    if (token.length == 0 || token.start + token.length > bytes.size()) return "empty or too long" + At(next);
    const std::string_view text = bytes.substr(token.start, token.length);
    if (token.kind == TokenKind::lineEnd) {
      if (text != "\n" && text != "\r\n") return "line end of other bytes" + At(next);
      if (text == "\n" && token.start > 0 && bytes[token.start - 1] == '\r') return "CR left out of line end" + At(next);
    } else {
      if (text.find('\n') != std::string_view::npos) return "token crosses a line end" + At(next);
      if (i > 0 && tokens[i - 1].kind == token.kind) return "neighbours of one kind not merged" + At(next);
    }
    next += token.length;
  }
  if (next != bytes.size()) return "text not covered to its end";
  return "";
}

}  // namespace

std::string TokensProblem(std::string_view text, const Options& options, const std::vector<Token>& tokens) {
  SourceText source = MakeSourceText(text);
  if (std::string problem = ShapeProblem(source.bytes, tokens); !problem.empty()) return problem;
  // Each byte's kind, as the tokens give it.
  std::vector<TokenKind> kinds;
  for (const Token& token : tokens) kinds.insert(kinds.end(), token.length, token.kind);
  const KeywordTable& keywords = LoadedKeywords(options.keywordCase);
  HighlightState state;
  state.blockComments = options.blockComments;
  OpenMarkup open;
  std::string html;
  while (HasMoreLines(source)) {
    const std::size_t lineStart = source.next;
    const std::string_view line = CutNextLine(source);
    html.clear();
    ReferenceHighlightLine(line, state, keywords, html);
    if (MarkupInsideACharacter(line, html)) return "markup inside a character on the line" + At(lineStart);
    const std::vector<ShownByte> shown = ShowLine(html, open);
    if (shown.size() != line.size()) return "line does not read back" + At(lineStart);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const TokenKind kind = kinds[lineStart + i];
      if (kind == TokenKind::lineEnd) return "line end inside a line" + At(lineStart + i);
      // Keyword and hash look alike; the hash is the sign alone.
      if ((kind == TokenKind::hash) != (shown[i].bold && line[i] == '#')) return "hash sign not a hash" + At(lineStart + i);
      if (!(kLookOfKind[static_cast<int>(kind)] == shown[i])) {
        return "kind " + std::to_string(static_cast<int>(kind)) + " shown as \"" + shown[i].color + "\"" +
               (shown[i].bold ? " bold" : "") + At(lineStart + i);
      }
    }
  }
  return "";
}

}  // namespace lspcolor::testing
