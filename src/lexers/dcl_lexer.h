// The dcl reading: the text as AutoCAD's dialog language writes it.
// "name : type { attribute = value; ... }" defines a dialog or a tile;
// ": type { ... }" inside it places a tile, "type;" one without
// attributes. A word's kind comes from where it stands: before ":" it is
// the name defined, right after ":" a tile type, before "=" an attribute.
// "//" comments run to the line end and "/*...*/" over line ends; strings
// end on their line. Lexing reports kinds over the line's bytes and
// writes nothing: a renderer makes the output.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "highlight/token.h"
#include "lexers/autolisp_lexer.h"

namespace lspcolor {

/// What the reading carries from one line to the next.
struct DclState {
  bool inBlockComment = false;
  bool typeNext = false;  // the last token that counts (no blank, comment or line end) was ":"
  std::uint64_t depth = 0;  // the braces open
};

/// The tiles AutoCAD defines, as a ": type" or a "type;" names them; sorted.
inline constexpr std::array<std::string_view, 39> kDclTileTypes = {
    "boxed_column", "boxed_radio_column", "boxed_radio_row", "boxed_row", "button", "cancel_button", "column",
    "concatenation", "default_button", "default_dcl_settings", "dialog", "edit_box", "errtile", "help_button",
    "icon_image", "image", "image_button", "info_button", "list_box", "ok_button", "ok_cancel",
    "ok_cancel_help", "ok_cancel_help_errtile", "ok_cancel_help_info", "ok_only", "paragraph", "popup_list",
    "radio_button", "radio_column", "radio_row", "retirement_button", "row", "slider", "spacer", "spacer_0",
    "spacer_1", "text", "text_part", "toggle",
};

static_assert(std::is_sorted(kDclTileTypes.begin(), kDclTileTypes.end()), "the tile types stand sorted");

/// Whether `word` is a tile type of kDclTileTypes, in its letter case (the
/// dialog language tells cases apart).
constexpr bool IsDclTileType(std::string_view word) {
  return std::binary_search(kDclTileTypes.begin(), kDclTileTypes.end(), word);
}

namespace detail {

enum class DclByte : unsigned char { word, blank, open, close, colon, equals, semicolon, doubleQuote, slash };

constexpr std::array<DclByte, 256> MakeDclByteTable() {
  std::array<DclByte, 256> table{};
  table.fill(DclByte::word);
  for (unsigned char c : std::string_view(" \t\r\v\f")) table[c] = DclByte::blank;
  table['{'] = DclByte::open;
  table['}'] = DclByte::close;
  table[':'] = DclByte::colon;
  table['='] = DclByte::equals;
  table[';'] = DclByte::semicolon;
  table['"'] = DclByte::doubleQuote;
  table['/'] = DclByte::slash;
  return table;
}

inline constexpr std::array<DclByte, 256> kDclByte = MakeDclByteTable();

constexpr DclByte DclByteOf(char c) { return kDclByte[static_cast<unsigned char>(c)]; }

// Whether the byte at `at` opens a comment: "//" or "/*".
constexpr bool OpensDclComment(std::string_view line, std::size_t at) {
  return line[at] == '/' && at + 1 < line.size() && (line[at + 1] == '/' || line[at + 1] == '*');
}

// Whether the byte at `at` belongs to a word: any byte but blanks, braces,
// ":", "=", ";", '"' and the "/" that opens a comment.
constexpr bool InDclWord(std::string_view line, std::size_t at) {
  const DclByte byte = DclByteOf(line[at]);
  return byte == DclByte::word || (byte == DclByte::slash && !OpensDclComment(line, at));
}

}  // namespace detail

/// The kind of a whole word: `typeNext` as the state has it before it,
/// `following` the first byte after it on its line that is no blank (0 at
/// the line end). A number as in the autolisp reading; after ":" a tile
/// type (a keyword when AutoCAD defines it); before ":" the name defined;
/// before "=" an attribute; true and false; "@include"; a tile type used
/// as "type;"; or a name of the file's own.
constexpr TokenKind DclWordKindOf(std::string_view word, bool typeNext, char following) {
  const TokenKind number = NumberKindOf(word);
  if (number != TokenKind::symbol) return number;
  if (typeNext) return IsDclTileType(word) ? TokenKind::keyword : TokenKind::symbol;
  if (following == ':') return TokenKind::definition;
  if (following == '=') return TokenKind::symbol;
  if (word == "true" || word == "false") return TokenKind::constant;
  return word == "@include" || IsDclTileType(word) ? TokenKind::keyword : TokenKind::symbol;
}

namespace detail {

// A block comment from `from` (its "/*" on the line it opens on), the
// closing "*/" searched from `closeFrom`. Returns where it ended, or the
// line's size when it goes on.
template <typename Emit>
std::size_t LexDclBlockComment(std::string_view line, std::size_t from, std::size_t closeFrom, DclState& state,
                               Emit& emit) {
  const std::size_t close = closeFrom < line.size() ? line.find("*/", closeFrom) : std::string_view::npos;
  if (close == std::string_view::npos) {
    if (line.size() > from) emit(TokenKind::blockComment, line.substr(from), 0u);
    state.inBlockComment = true;
    return line.size();
  }
  emit(TokenKind::blockComment, line.substr(from, close + 2 - from), 0u);
  state.inBlockComment = false;
  return close + 2;
}

// The string whose opening quote is at `from`, to its closing quote or the
// line end; each escape, a backslash and the character after it, a token
// of its own. Returns where the string ended.
template <typename Emit>
std::size_t LexDclString(std::string_view line, std::size_t from, Emit& emit) {
  std::size_t at = from + 1;
  while ((at = FindStringStop(line, at)) < line.size()) {
    if (line[at] == '"') {
      emit(TokenKind::string, line.substr(from, at + 1 - from), 0u);
      return at + 1;
    }
    if (at > from) emit(TokenKind::string, line.substr(from, at - from), 0u);
    const std::size_t next = at + 1;
    const std::size_t character = next < line.size() ? Utf8SequenceLength(line.substr(next, 4)) : 0;
    const std::size_t length = next >= line.size() ? 1 : 1 + (character == 0 ? 1 : character);
    emit(TokenKind::escape, line.substr(at, length), 0u);
    at += length;
    from = at;
  }
  if (line.size() > from) emit(TokenKind::string, line.substr(from), 0u);
  return line.size();
}

}  // namespace detail

/// Reports the tokens of `line` (one source line without its line end)
/// to `emit(kind, bytes, depth)`, reading and updating `state`: in order,
/// covering every byte once, each a view into `line`; `depth` is nonzero
/// for braces only. Every boundary stands at an ASCII byte, or after an
/// escape that took its whole character.
template <typename Emit>
void LexDclLine(std::string_view line, DclState& state, Emit&& emit) {
  std::size_t at = 0;
  if (state.inBlockComment) at = detail::LexDclBlockComment(line, 0, 0, state, emit);
  while (at < line.size()) {
    const std::size_t start = at;
    const detail::DclByte byte = detail::DclByteOf(line[at]);
    if (byte == detail::DclByte::slash && detail::OpensDclComment(line, at)) {
      if (line[at + 1] == '*') {
        at = detail::LexDclBlockComment(line, at, at + 2, state, emit);
      } else {
        emit(TokenKind::comment, line.substr(at), 0u);
        at = line.size();
      }
      continue;
    }
    switch (byte) {
      case detail::DclByte::blank:
        while (at < line.size() && detail::DclByteOf(line[at]) == detail::DclByte::blank) ++at;
        emit(TokenKind::plain, line.substr(start, at - start), 0u);
        continue;
      case detail::DclByte::open:
        ++state.depth;
        emit(TokenKind::parenthesis, line.substr(at, 1), detail::ReportedDepth(state.depth));
        ++at;
        break;
      case detail::DclByte::close:
        // An unmatched "}" closes nothing: it says depth 0.
        emit(TokenKind::parenthesis, line.substr(at, 1), detail::ReportedDepth(state.depth));
        if (state.depth > 0) --state.depth;
        ++at;
        break;
      case detail::DclByte::colon:
      case detail::DclByte::equals:
      case detail::DclByte::semicolon:
        emit(TokenKind::operatorSign, line.substr(at, 1), 0u);
        ++at;
        state.typeNext = byte == detail::DclByte::colon;
        continue;
      case detail::DclByte::doubleQuote:
        at = detail::LexDclString(line, at, emit);
        break;
      case detail::DclByte::word:
      case detail::DclByte::slash: {
        while (at < line.size() && detail::InDclWord(line, at)) ++at;
        std::size_t after = at;
        while (after < line.size() && detail::DclByteOf(line[after]) == detail::DclByte::blank) ++after;
        const std::string_view word = line.substr(start, at - start);
        emit(DclWordKindOf(word, state.typeNext, after < line.size() ? line[after] : '\0'), word, 0u);
        break;
      }
    }
    state.typeNext = false;
  }
}

}  // namespace lspcolor
