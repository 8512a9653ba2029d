// Checks of the dcl reading against a reading of its own, for the tests.
#include "support/dcl_check.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "text/source_text.h"
#include "convert/tokens.h"
#include "highlight/token_kinds.h"
#include "text/utf8_sequence.h"
#include "lexers/dcl_lexer.h"

namespace lspcolor::testing {
namespace {

struct Word {
  std::size_t start = 0;
  std::size_t end = 0;
  char following = 0;       // the first byte after it on its line that is no blank, or 0
  bool afterColon = false;  // the last thing before it, over blanks, comments and lines, was ":"
};

// A reading of the check's own, byte by byte over the whole text.
struct Reference {
  std::vector<char> role;  // 's' string, 'c' comment, 'w' word, 'p' brace, 'o' operator, ' ' other
  std::vector<Word> words;
  std::vector<std::uint32_t> depth;  // at each brace
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

Reference ReadIndependently(std::string_view text) {
  Reference read;
  read.role.assign(text.size(), ' ');
  read.depth.assign(text.size(), 0);
  enum { code, string, line, block } mode = code;
  std::size_t blockOpen = 0;  // where the "/*" of the block comment stands
  std::uint64_t depth = 0;
  bool afterColon = false;
  bool inWord = false;
  auto endWord = [&](std::size_t at) {
    if (!inWord) return;
    inWord = false;
    std::size_t next = at;
    while (next < text.size() && IsBlank(text[next])) ++next;
    read.words.back().end = at;
    read.words.back().following = next < text.size() && text[next] != '\n' ? text[next] : 0;
    afterColon = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (mode) {
      case string:
        if (c == '\n') {
          mode = code;
        } else {
          read.role[i] = 's';
          if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
            read.role[++i] = 's';
          } else if (c == '"') {
            mode = code;
          }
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
        if (c == '/' && text[i - 1] == '*' && i - 1 >= blockOpen + 2) mode = code;
        continue;
      case code:
        break;
    }
    const bool comment = c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*');
    if (!IsBlank(c) && c != '\n' && c != '{' && c != '}' && c != ':' && c != '=' && c != ';' && c != '"' &&
        !comment) {
      if (!inWord) read.words.push_back({i, 0, 0, afterColon});
      inWord = true;
      read.role[i] = 'w';
      continue;
    }
    endWord(i);
    if (comment) {
      read.role[i] = read.role[i + 1] = 'c';
      mode = text[i + 1] == '/' ? line : block;
      blockOpen = i++;
    } else if (c == '{' || c == '}') {
      read.role[i] = 'p';
      if (c == '{') ++depth;
      read.depth[i] = static_cast<std::uint32_t>(std::min<std::uint64_t>(depth, kMostDepth));
      if (c == '}' && depth > 0) --depth;
      afterColon = false;
    } else if (c == ':' || c == '=' || c == ';') {
      read.role[i] = 'o';
      afterColon = c == ':';
    } else if (c == '"') {
      read.role[i] = 's';
      mode = string;
      afterColon = false;
    }
  }
  endWord(text.size());
  return read;
}

char RoleOf(TokenKind kind) {
  switch (kind) {
    case TokenKind::symbol:
    case TokenKind::keyword:
    case TokenKind::definition:
    case TokenKind::constant:
    case TokenKind::number:
    case TokenKind::real: return 'w';
    case TokenKind::operatorSign: return 'o';
    case TokenKind::string:
    case TokenKind::escape: return 's';
    case TokenKind::comment:
    case TokenKind::blockComment: return 'c';
    case TokenKind::parenthesis: return 'p';
    default: return ' ';
  }
}

}  // namespace

std::string DclReadingProblem(std::string_view whole) {
  const std::string_view text = MakeSourceText(whole).bytes;
  Options options;
  options.syntax = Syntax::dcl;
  const std::vector<Token> tokens = TokensOf(whole, options);
  const Reference read = ReadIndependently(text);
  std::size_t next = 0;
  std::size_t word = 0;
  for (const Token& token : tokens) {
    const std::string at = " at " + std::to_string(token.start);
    if (token.start != next || token.length == 0) return "the tokens do not tile the text" + at;
    next = token.start + token.length;
    if (ContinuesUtf8Character(text, token.start)) return "a token starts inside a character" + at;
    const std::string_view bytes = text.substr(token.start, token.length);
    if ((token.kind == TokenKind::lineEnd) != (bytes.back() == '\n')) return "a line end is not its own token" + at;
    if (token.kind != TokenKind::lineEnd && bytes.find('\n') != std::string_view::npos) {
      return "a token crosses a line end" + at;
    }
    const char role = RoleOf(token.kind);
    if (token.kind == TokenKind::parenthesis && token.depth != read.depth[token.start]) {
      return "a brace at the wrong depth" + at;
    }
    if (token.kind == TokenKind::lineEnd) continue;
    for (std::size_t i = token.start; i < next; ++i) {
      if (read.role[i] != role) return "a " + std::string(RowOf(token.kind).name) + " token over bytes read otherwise" + at;
    }
    if (role != 'w') continue;
    if (word >= read.words.size() || read.words[word].start != token.start || read.words[word].end != next) {
      return "a word token that is not a whole word" + at;
    }
    const Word& whole_word = read.words[word++];
    if (token.kind == TokenKind::number || token.kind == TokenKind::real) continue;
    if ((token.kind == TokenKind::definition) != (whole_word.following == ':' && !whole_word.afterColon)) {
      return "a word read as " + std::string(RowOf(token.kind).name) + " where its place says otherwise" + at;
    }
    if (whole_word.afterColon && token.kind != TokenKind::keyword && token.kind != TokenKind::symbol) {
      return "a tile type read as " + std::string(RowOf(token.kind).name) + at;
    }
  }
  if (next != text.size()) return "the tokens end before the text";
  if (word != read.words.size()) return "a word without its token";
  return "";
}

std::string DialogsWrittenBy(std::string_view lisp) {
  Options options;
  options.syntax = Syntax::autolisp;
  const std::string_view text = MakeSourceText(lisp).bytes;
  std::string dialogs;
  std::string run;  // the lines of the strings in a row so far
  auto endRun = [&] {
    if (run.find("dialog") != std::string::npos) dialogs += run;
    run.clear();
  };
  bool inString = false;
  std::string line;  // the string's text so far
  for (const Token& token : TokensOf(lisp, options)) {
    std::string_view bytes = text.substr(token.start, token.length);
    switch (token.kind) {
      case TokenKind::string:
        if (!inString) {
          bytes.remove_prefix(1);  // its opening quote
          line.clear();
          inString = true;
        }
        if (!bytes.empty() && bytes.back() == '"') {
          line.append(bytes.substr(0, bytes.size() - 1));
          run += line + '\n';
          inString = false;
        } else {
          line.append(bytes);
        }
        continue;
      case TokenKind::escape:
        line.append(bytes.substr(bytes.size() > 1 ? 1 : 0));  // the escaped character itself
        continue;
      case TokenKind::lineEnd:
        if (inString) endRun();  // a string over lines is no line of a dialog
        inString = false;
        continue;
      case TokenKind::plain:
      case TokenKind::comment:
      case TokenKind::blockComment:
        continue;
      default:
        endRun();
    }
  }
  endRun();
  return dialogs;
}

}  // namespace lspcolor::testing
