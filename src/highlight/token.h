// A token: a run of source bytes and the kind the page colours them as.
#pragma once

#include <cstddef>

namespace lspcolor {

/// The kinds in the order of the LSPCOLOR_TOKEN_* constants of lspcolor.h.
enum class TokenKind : int { plain, keyword, hash, comment, string, number, operatorSign, lineEnd };

struct Token {
  std::size_t start = 0;   // offset of the first byte in the text
  std::size_t length = 0;  // never 0
  TokenKind kind = TokenKind::plain;
};

}  // namespace lspcolor
