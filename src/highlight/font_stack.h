// The fonts the page's markup holds open at a byte, as the sinks that
// classify bytes by it keep them: each byte is of the innermost one's kind.
#pragma once

#include <array>
#include <cstddef>

#include "highlight/token.h"

namespace lspcolor {

/// At most one font each for a number and a string or comment is open at
/// once, as the highlighter's state has them; innermost last. A close pops
/// the innermost, whichever it is (number markup left open under a string
/// or a comment is ended by their close, as on the page).
struct FontStack {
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

inline bool operator==(const FontStack& a, const FontStack& b) {
  for (std::size_t i = 0; i < a.depth && i < b.depth; ++i) {
    if (a.kinds[i] != b.kinds[i]) return false;
  }
  return a.depth == b.depth;
}

}  // namespace lspcolor
