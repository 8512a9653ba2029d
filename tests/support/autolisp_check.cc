// Checks of the autolisp reading against a reading of its own, for the
// tests and the fuzz target.
#include "support/autolisp_check.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "text/source_text.h"
#include "convert/tokens.h"
#include "highlight/token_kinds.h"
#include "text/utf8_sequence.h"
#include "lexers/autolisp_lexer.h"
#include "lib/lspcolor.h"

namespace lspcolor::testing {

// The lines of the C interface with `markup` in the autolisp reading.
std::string AutolispLines(std::string_view text, const char* markup, int lineNumbers) {
  return ReadingLines(text, "autolisp", markup, lineNumbers);
}

std::string ReadingLines(std::string_view text, const char* syntax, const char* markup, int lineNumbers) {
  lspcolor_options options = LSPCOLOR_OPTIONS_INIT;
  options.syntax = syntax;
  options.markup = markup;
  options.line_numbers = lineNumbers;
  char* lines = nullptr;
  size_t length = 0;
  const lspcolor_status status = lspcolor_lines_with_options(text.data(), text.size(), &options, &lines, &length);
  if (status != LSPCOLOR_OK) return "status " + std::to_string(status);
  std::string result(lines, length);
  lspcolor_free(lines);
  return result;
}

namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// The class block of `text` made here from its tokens: each in the span of
// its kind's class, a parenthesis with its depth's class too.
std::string ClassBlockFromTokens(std::string_view text, const char* syntax) {
  lspcolor_options options = LSPCOLOR_OPTIONS_INIT;
  options.syntax = syntax;
  lspcolor_token* tokens = nullptr;
  size_t count = 0;
  const lspcolor_status status = lspcolor_tokens(text.data(), text.size(), &options, &tokens, &count);
  if (status != LSPCOLOR_OK) return "status " + std::to_string(status);
  std::string block = "<pre class=\"lspcolor\"><code>";
  bool lineOpen = false;
  bool stringOpen = false;  // a string's span, which its escapes stand in
  for (size_t i = 0; i < count; ++i) {
    const int kind = LSPCOLOR_TOKEN_KIND(tokens[i].kind);
    const std::string_view bytes(text.data() + tokens[i].start, tokens[i].length);
    const bool inString = kind == LSPCOLOR_TOKEN_STRING || kind == LSPCOLOR_TOKEN_ESCAPE;
    if (inString != stringOpen) block += inString ? "<span class=\"lsp-string\">" : "</span>";
    stringOpen = inString;
    lineOpen = kind != LSPCOLOR_TOKEN_LINE_END;
    if (!lineOpen) {
      block += "\n";
      continue;
    }
    std::string css = kind == LSPCOLOR_TOKEN_STRING ? "" : lspcolor_token_kind_class(static_cast<size_t>(kind));
    if (kind == LSPCOLOR_TOKEN_PARENTHESIS && LSPCOLOR_TOKEN_DEPTH(tokens[i].kind) > 0) {
      css.append(" lsp-depth-").append(std::to_string((LSPCOLOR_TOKEN_DEPTH(tokens[i].kind) - 1) % 8 + 1));
    }
    if (css.empty()) {
      block.append(Escaped(bytes));
    } else {
      block.append("<span class=\"").append(css).append("\">").append(Escaped(bytes)).append("</span>");
    }
  }
  if (stringOpen) block += "</span>";
  lspcolor_free(tokens);
  // A last line without a line feed is ended before the block's end.
  if (lineOpen) block += "\n";
  return block + "</code></pre>\n";
}

namespace {

// A reading of the checks' own, byte by byte over the whole text: which
// bytes are in strings and comments, where each symbol starts and ends,
// and each parenthesis's depth.
struct Reference {
  std::vector<char> role;  // 's' string, 'c' comment, 'y' symbol, 'p' parenthesis, ' ' other
  std::vector<std::pair<std::size_t, std::size_t>> symbols;
  std::vector<std::uint32_t> depth;  // at each parenthesis
};

Reference ReadIndependently(std::string_view text) {
  Reference read;
  read.role.assign(text.size(), ' ');
  read.depth.assign(text.size(), 0);
  enum { code, string, line, block } mode = code;
  std::size_t blockOpen = 0;  // where the ";|" of the block comment stands
  std::uint64_t depth = 0;
  std::size_t symbolStart = 0;
  bool inSymbol = false;
  auto endSymbol = [&](std::size_t at) {
    if (inSymbol) read.symbols.push_back({symbolStart, at});
    inSymbol = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (mode) {
      case string:
        read.role[i] = c == '\n' ? ' ' : 's';
        if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
          read.role[++i] = 's';
        } else if (c == '"') {
          mode = code;
        }
        continue;
      case line:
        if (c == '\n') {
          mode = code;
        } else {
          read.role[i] = 'c';
        }
        continue;
      case block:
        read.role[i] = c == '\n' ? ' ' : 'c';
        if (c == ';' && text[i - 1] == '|' && i - 1 >= blockOpen + 2) mode = code;
        continue;
      case code:
        break;
    }
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
    if (!blank && c != '(' && c != ')' && c != '\'' && c != '"' && c != ';') {
      if (!inSymbol) symbolStart = i;
      inSymbol = true;
      read.role[i] = 'y';
      continue;
    }
    endSymbol(i);
    if (c == '(' || c == ')') {
      read.role[i] = 'p';
      if (c == '(') ++depth;
      read.depth[i] = static_cast<std::uint32_t>(std::min<std::uint64_t>(depth, kMostDepth));
      if (c == ')' && depth > 0) --depth;
    } else if (c == '"') {
      read.role[i] = 's';
      mode = string;
    } else if (c == ';') {
      read.role[i] = 'c';
      mode = i + 1 < text.size() && text[i + 1] == '|' ? block : line;
      if (mode == block) {
        blockOpen = i;
        read.role[++i] = 'c';
      }
    }
  }
  endSymbol(text.size());
  return read;
}

}  // namespace

std::string AutolispReadingProblem(std::string_view whole) {
  const std::string_view text = MakeSourceText(whole).bytes;
  Options options;
  options.syntax = Syntax::autolisp;
  const std::vector<Token> tokens = TokensOf(whole, options);
  const Reference read = ReadIndependently(text);
  std::size_t next = 0;
  std::size_t symbol = 0;
  for (const Token& token : tokens) {
    const std::string at = " at " + std::to_string(token.start);
    if (token.start != next || token.length == 0) return "the tokens do not tile the text" + at;
    next = token.start + token.length;
    if (ContinuesUtf8Character(text, token.start)) return "a token starts inside a character" + at;
    const std::string_view bytes = text.substr(token.start, token.length);
    if ((token.kind == TokenKind::lineEnd) != (bytes.back() == '\n')) return "a line end is not its own token" + at;
    if (token.kind != TokenKind::lineEnd && bytes.find('\n') != std::string_view::npos) return "a token crosses a line end" + at;
    char role = ' ';
    switch (token.kind) {
      case TokenKind::symbol:
      case TokenKind::keyword:
      case TokenKind::definition:
      case TokenKind::constant:
      case TokenKind::number:
      case TokenKind::real:
        role = 'y';
        break;
      case TokenKind::operatorSign:
        role = bytes == "." ? 'y' : ' ';
        break;
      case TokenKind::string:
      case TokenKind::escape:
        role = 's';
        break;
      case TokenKind::comment:
      case TokenKind::blockComment:
        role = 'c';
        break;
      case TokenKind::parenthesis:
        role = 'p';
        if (token.depth != read.depth[token.start]) return "a parenthesis at the wrong depth" + at;
        break;
      default:
        break;
    }
    for (std::size_t i = token.start; i < next; ++i) {
      if (read.role[i] != role && !(role == ' ' && token.kind == TokenKind::lineEnd)) {
        return "a " + std::string(RowOf(token.kind).name) + " token over bytes read otherwise" + at;
      }
    }
    if (role == 'y') {
      if (symbol >= read.symbols.size() || read.symbols[symbol] != std::pair{token.start, next}) {
        return "a symbol token that is not a whole symbol" + at;
      }
      ++symbol;
    }
  }
  if (next != text.size()) return "the tokens end before the text";
  if (symbol != read.symbols.size()) return "a symbol without its token";
  return "";
}

}  // namespace lspcolor::testing
