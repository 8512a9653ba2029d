#include "highlight/markup_kinds.h"

#include "highlight/palette.h"

namespace lspcolor {

TokenKind KindOfColor(std::string_view color) {
  if (color == ColorBlue) return TokenKind::keyword;
  if (color == ColorRed) return TokenKind::string;
  if (color == ColorGreen) return TokenKind::comment;
  if (color == ColorPurple) return TokenKind::number;
  if (color == ColorMaroon) return TokenKind::operatorSign;
  return TokenKind::plain;
}

}  // namespace lspcolor
