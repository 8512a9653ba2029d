// A token: a run of source bytes and the kind the page colours them as.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lspcolor {

/// The kinds in the order of the LSPCOLOR_TOKEN_* constants of lspcolor.h;
/// token_kinds.h holds what each is called and how each output shows it.
/// The first eight are the classic reading's; the autolisp reading gives
/// the finer ones too.
enum class TokenKind : int {
  plain,
  keyword,
  hash,
  comment,
  string,
  number,
  operatorSign,
  lineEnd,
  constant,
  definition,
  parenthesis,
  escape,
  real,
  blockComment,
  symbol,
};

struct Token {
  std::size_t start = 0;   // offset of the first byte in the text
  std::size_t length = 0;  // never 0
  TokenKind kind = TokenKind::plain;
  std::uint32_t depth = 0;  // a parenthesis: how many lists are open around it (1 for the outermost)
};

}  // namespace lspcolor
