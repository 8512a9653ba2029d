// Every token kind in one table: what the C header, the module, npm and
// Python call it, the class the class markup gives it, the FONT page's
// markup around it and the Pygments type the lexer gives it. The C
// library hands the table on (lspcolor_token_kind_*), so no front end
// writes the kinds out again; tests hold the header's constants and the
// stylesheet to it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "highlight/palette.h"
#include "highlight/token.h"

namespace lspcolor {

struct TokenKindRow {
  TokenKind kind;
  std::string_view name;      // "keyword", as the module, npm and Python name it
  std::string_view constant;  // "LSPCOLOR_TOKEN_KEYWORD", in lspcolor.h
  std::string_view cssClass;  // "lsp-keyword"; empty: no span, the text as it is
  Fragment fontOpen;          // the FONT page's markup before the text, and after it
  Fragment fontClose;
  std::string_view pygmentsType;  // as the autolisp reading is given to Pygments
};

namespace detail {

constexpr Fragment FontOpen(std::string_view before, std::string_view color, std::string_view after) {
  Fragment fragment;
  fragment.Append(before);
  if (!color.empty()) fragment.Append(OpenFont(color));
  return fragment.Append(after);
}

constexpr Fragment FontClose(std::string_view before, bool font, std::string_view after) {
  Fragment fragment;
  fragment.Append(before);
  if (font) fragment.Append(CloseFont());
  return fragment.Append(after);
}

}  // namespace detail

/// In the order of TokenKind; a new kind is a row here (and in TokenKind)
/// plus the lexer that gives it. The finer kinds take the colour of the
/// kind they refine, as the stylesheet gives them (a definition bold in
/// the text's colour, an escape bold).
inline constexpr std::array<TokenKindRow, 15> kTokenKindRows = {{
    {TokenKind::plain, "plain", "LSPCOLOR_TOKEN_PLAIN", "", {}, {}, "Text.Whitespace"},
    {TokenKind::keyword, "keyword", "LSPCOLOR_TOKEN_KEYWORD", "lsp-keyword", detail::FontOpen("<B>", ColorBlue, ""),
     detail::FontClose("", true, "</B>"), "Name.Builtin"},
    {TokenKind::hash, "hash", "LSPCOLOR_TOKEN_HASH", "lsp-hash", detail::FontOpen("", ColorBlue, "<B>"),
     detail::FontClose("</B>", true, ""), "Name.Builtin"},
    {TokenKind::comment, "comment", "LSPCOLOR_TOKEN_COMMENT", "lsp-comment", detail::FontOpen("", ColorGreen, "<I>"),
     detail::FontClose("</I>", true, ""), "Comment.Single"},
    {TokenKind::string, "string", "LSPCOLOR_TOKEN_STRING", "lsp-string", detail::FontOpen("", ColorRed, ""),
     detail::FontClose("", true, ""), "String.Double"},
    {TokenKind::number, "number", "LSPCOLOR_TOKEN_NUMBER", "lsp-number", detail::FontOpen("", ColorPurple, ""),
     detail::FontClose("", true, ""), "Number.Integer"},
    {TokenKind::operatorSign, "operator", "LSPCOLOR_TOKEN_OPERATOR", "lsp-operator",
     detail::FontOpen("", ColorMaroon, ""), detail::FontClose("", true, ""), "Operator"},
    {TokenKind::lineEnd, "line-end", "LSPCOLOR_TOKEN_LINE_END", "", {}, {}, "Text.Whitespace"},
    {TokenKind::constant, "constant", "LSPCOLOR_TOKEN_CONSTANT", "lsp-constant", detail::FontOpen("", ColorBlue, ""),
     detail::FontClose("", true, ""), "Keyword.Constant"},
    {TokenKind::definition, "definition", "LSPCOLOR_TOKEN_DEFINITION", "lsp-definition",
     detail::FontOpen("<B>", "", ""), detail::FontClose("", false, "</B>"), "Name.Function"},
    {TokenKind::parenthesis, "parenthesis", "LSPCOLOR_TOKEN_PARENTHESIS", "lsp-paren",
     detail::FontOpen("", ColorMaroon, ""), detail::FontClose("", true, ""), "Punctuation"},
    // Inside its string's markup, which gives it the string's colour.
    {TokenKind::escape, "escape", "LSPCOLOR_TOKEN_ESCAPE", "lsp-escape", detail::FontOpen("<B>", "", ""),
     detail::FontClose("", false, "</B>"), "String.Escape"},
    {TokenKind::real, "real", "LSPCOLOR_TOKEN_REAL", "lsp-real", detail::FontOpen("", ColorPurple, ""),
     detail::FontClose("", true, ""), "Number.Float"},
    {TokenKind::blockComment, "block-comment", "LSPCOLOR_TOKEN_BLOCK_COMMENT", "lsp-block-comment",
     detail::FontOpen("", ColorGreen, "<I>"), detail::FontClose("</I>", true, ""), "Comment.Multiline"},
    {TokenKind::symbol, "symbol", "LSPCOLOR_TOKEN_SYMBOL", "", {}, {}, "Name"},
}};

inline constexpr std::size_t kTokenKindCount = kTokenKindRows.size();

/// The row of `kind`.
constexpr const TokenKindRow& RowOf(TokenKind kind) { return kTokenKindRows[static_cast<std::size_t>(kind)]; }

static_assert([] {
  for (std::size_t i = 0; i < kTokenKindRows.size(); ++i) {
    if (static_cast<std::size_t>(kTokenKindRows[i].kind) != i) return false;
  }
  return true;
}(), "the rows stand in the order of TokenKind");

}  // namespace lspcolor
