// What the highlighter carries from one byte, and one line, to the next.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "highlight/token.h"

namespace lspcolor {

/// The kinds whose markup is open at a byte, innermost last: each byte is
/// of the innermost one's kind. At most one each for a number and a string
/// or comment is open at once. A close ends the innermost, whichever it is:
/// number markup left open under a string or a comment is ended by their
/// close, and a number's close that comes while a string or comment is
/// open inside it ends that one, as the page's tags have always nested.
struct OpenKinds {
  std::array<TokenKind, 3> kinds{};
  std::size_t depth = 0;

  TokenKind Innermost() const { return depth == 0 ? TokenKind::plain : kinds[depth - 1]; }
  void Push(TokenKind kind) {
    if (depth < kinds.size()) kinds[depth++] = kind;
  }
  void Pop() {
    if (depth != 0) --depth;
  }
};

inline bool operator==(const OpenKinds& a, const OpenKinds& b) {
  for (std::size_t i = 0; i < a.depth && i < b.depth; ++i) {
    if (a.kinds[i] != b.kinds[i]) return false;
  }
  return a.depth == b.depth;
}

/// The highlighter's state. One lives for the whole run and is never reset:
/// an unclosed string goes on in the next line, and number markup stays open
/// over a line end that came in the middle of a word.
struct HighlightState {
  bool inString = false;
  bool inComment = false;
  bool commentOpen = false;  // comment markup open; always equal to inComment
  bool inNumber = false;     // number markup open
  bool escaped = false;      // the quote being handled is escaped
  bool stringOpening = false;
  bool inWord = false;       // on exactly when `word` is not empty
  // The word being collected: a view into the current line (a word never
  // spans two lines), so a long word costs no copy.
  std::string_view word;
  // The setting: ";|" opens a comment that runs to the next "|;", over line
  // ends. Set before the first line, never changed.
  bool blockComments = false;
  bool inBlockComment = false;  // in such a comment: each line's markup opened anew
  // The first position of the current line where the "|" of a closing "|;"
  // may stand: past the opening ";|" on its own line, 0 on later lines.
  std::size_t blockCloseFrom = 0;
  // The markup open, in the order the events opened it: what kind each
  // byte reported is.
  OpenKinds open;
};

}  // namespace lspcolor
