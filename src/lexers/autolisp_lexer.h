// The autolisp reading: the text as the AutoLISP reader takes it apart.
// A symbol is a run of bytes other than blanks, parentheses, the quote,
// the double quote and the semicolon, read whole; a symbol that reads as
// an integer or a real is a number; strings run to the next double quote
// that no backslash escapes, over line ends, with their escapes as tokens
// of their own; ";" comments to the line end and ";|...|;" blocks over line
// ends. Lexing reports kinds over the line's bytes and writes nothing: a
// renderer makes the output.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/scan16.h"
#include "highlight/token.h"
#include "text/utf8_sequence.h"
#include "lexers/autolisp_builtins.h"

namespace lspcolor {

/// What the reading carries from one line to the next.
struct AutolispState {
  bool inString = false;
  bool inBlockComment = false;
  bool afterOpen = false;       // the last token that counts (no blank, comment or line end) was "("
  bool definitionNext = false;  // it was "defun" or "defun-q" right after "(": a name follows
  std::uint64_t depth = 0;      // the lists open
};

/// The deepest nesting a parenthesis reports; deeper ones say this.
inline constexpr std::uint32_t kMostDepth = 0x7FFFFF;

namespace detail {

enum class LispByte : unsigned char { symbol, blank, open, close, quote, doubleQuote, semicolon };

constexpr std::array<LispByte, 256> MakeLispByteTable() {
  std::array<LispByte, 256> table{};
  table.fill(LispByte::symbol);
  for (unsigned char c : std::string_view(" \t\r\v\f")) table[c] = LispByte::blank;
  table['('] = LispByte::open;
  table[')'] = LispByte::close;
  table['\''] = LispByte::quote;
  table['"'] = LispByte::doubleQuote;
  table[';'] = LispByte::semicolon;
  return table;
}

inline constexpr std::array<LispByte, 256> kLispByte = MakeLispByteTable();

constexpr LispByte LispByteOf(char c) { return kLispByte[static_cast<unsigned char>(c)]; }

constexpr bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::uint32_t ReportedDepth(std::uint64_t depth) {
  return depth > kMostDepth ? kMostDepth : static_cast<std::uint32_t>(depth);
}

// Whether `symbol` is `word` in any ASCII letter case.
constexpr bool IsWordInAnyCase(std::string_view symbol, std::string_view word) {
  if (symbol.size() != word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (FoldAscii(symbol[i]) != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

// The length of the escape whose backslash is at `at`: an octal escape
// takes up to three octal digits, any other one character (a whole UTF-8
// character when it is one), and a backslash at the line end stands alone.
inline std::size_t EscapeLength(std::string_view line, std::size_t at) {
  const std::size_t next = at + 1;
  if (next >= line.size()) return 1;
  if (line[next] >= '0' && line[next] <= '7') {
    std::size_t end = next + 1;
    while (end < line.size() && end < next + 3 && line[end] >= '0' && line[end] <= '7') ++end;
    return end - at;
  }
  const std::size_t character = Utf8SequenceLength(line.substr(next, 4));
  return 1 + (character == 0 ? 1 : character);
}

// The first double quote or backslash in [from, end) of `line`, or end:
// what ends a run of a string's plain bytes.
inline std::size_t FindStringStop(std::string_view line, std::size_t from) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  auto portable = [](const char* at, const char* stop) {
    while (at < stop && *at != '"' && *at != '\\') ++at;
    return at;
  };
#if defined(LSPCOLOR_SCAN16)
  auto hitsAt = [](const char* at) {
    const Bytes16 bytes = Load16(at);
    return Bits16(Or16(Equal16(bytes, Splat16('"')), Equal16(bytes, Splat16('\\'))));
  };
  return static_cast<std::size_t>(FindBy16(begin, begin + from, end, hitsAt, portable) - begin);
#else
  return static_cast<std::size_t>(portable(begin + from, end) - begin);
#endif
}

// The end of the symbol whose bytes run from `from` in `line`: the first
// byte in [from, end) that is no symbol byte (kLispByte), or end. Symbols
// are mostly a few bytes long: one vector test finds the end of most.
inline std::size_t FindSymbolEnd(std::string_view line, std::size_t from) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  auto portable = [](const char* at, const char* stop) {
    while (at < stop && LispByteOf(*at) == LispByte::symbol) ++at;
    return at;
  };
#if defined(LSPCOLOR_SCAN16)
  // The bytes that end a symbol: " ", "\t", "\v\f\r" (11 to 13, a range),
  // "'()" (39 to 41, a range), the double quote and ";". A range [low,
  // low + 2] is one signed compare once it is moved to the bottom.
  static_assert(LispByteOf('\n') == LispByte::symbol && LispByteOf('&') == LispByte::symbol &&
                LispByteOf('*') == LispByte::symbol);
  auto hitsAt = [](const char* at) {
    const Bytes16 bytes = Load16(at);
    const Bytes16 top3 = Splat16(static_cast<char>(0x83));
    const Bytes16 controls = SignedLess16(Add16(bytes, Splat16(static_cast<char>(0x80 - 11))), top3);
    const Bytes16 signs = SignedLess16(Add16(bytes, Splat16(static_cast<char>(0x80 - '\''))), top3);
    const Bytes16 singles = Or16(Or16(Equal16(bytes, Splat16(' ')), Equal16(bytes, Splat16('\t'))),
                                 Or16(Equal16(bytes, Splat16('"')), Equal16(bytes, Splat16(';'))));
    return Bits16(Or16(Or16(controls, signs), singles));
  };
  return static_cast<std::size_t>(FindBy16(begin, begin + from, end, hitsAt, portable) - begin);
#else
  return static_cast<std::size_t>(portable(begin + from, end) - begin);
#endif
}

// An emitter that takes the stop-free parts of a string apart
// (TokenMarkupWriter): one that names the bytes it must stop at, and takes
// the bytes between as they are.
template <typename Emit>
concept StringStopSink = requires(Emit& emit, std::string_view text, char c) {
  emit.PutStringStopFree(text);
  { Emit::IsStop(c) } -> std::same_as<bool>;
#if defined(LSPCOLOR_SCAN16)
  { Emit::StopsIn16(text.data()) } -> std::same_as<unsigned>;
#endif
};

// FindStringStop, and the first byte `Emit` stops at as well, in one search.
template <typename Emit>
std::size_t FindStringOrSinkStop(std::string_view line, std::size_t from) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  auto portable = [](const char* at, const char* stop) {
    while (at < stop && *at != '"' && *at != '\\' && !Emit::IsStop(*at)) ++at;
    return at;
  };
#if defined(LSPCOLOR_SCAN16)
  auto hitsAt = [](const char* at) {
    const Bytes16 bytes = Load16(at);
    return Bits16(Or16(Equal16(bytes, Splat16('"')), Equal16(bytes, Splat16('\\')))) | Emit::StopsIn16(at);
  };
  return static_cast<std::size_t>(FindBy16(begin, begin + from, end, hitsAt, portable) - begin);
#else
  return static_cast<std::size_t>(portable(begin + from, end) - begin);
#endif
}

}  // namespace detail

/// What kind of number `symbol` reads as: TokenKind::number for an integer
/// (an optional sign and digits), TokenKind::real for a real (digits with
/// a decimal point or an exponent: "2.5", ".5", "5.", "-1.5e-3", "1e3"), or
/// TokenKind::symbol when it is none ("1+", "2pi", "1e3d", "-", ".").
constexpr TokenKind NumberKindOf(std::string_view symbol) {
  std::size_t at = 0;
  if (at < symbol.size() && (symbol[at] == '+' || symbol[at] == '-')) ++at;
  std::size_t digits = 0;
  while (at < symbol.size() && detail::IsDecimalDigit(symbol[at])) ++at, ++digits;
  bool real = false;
  if (at < symbol.size() && symbol[at] == '.') {
    real = true;
    ++at;
    while (at < symbol.size() && detail::IsDecimalDigit(symbol[at])) ++at, ++digits;
  }
  if (digits == 0) return TokenKind::symbol;
  if (at < symbol.size() && (symbol[at] == 'e' || symbol[at] == 'E')) {
    real = true;
    ++at;
    if (at < symbol.size() && (symbol[at] == '+' || symbol[at] == '-')) ++at;
    std::size_t exponent = 0;
    while (at < symbol.size() && detail::IsDecimalDigit(symbol[at])) ++at, ++exponent;
    if (exponent == 0) return TokenKind::symbol;
  }
  if (at != symbol.size()) return TokenKind::symbol;
  return real ? TokenKind::real : TokenKind::number;
}

/// The kind of a whole symbol, `definitionNext` as the state has it before
/// it: a number, the name a defun defines, T or nil, a built-in function,
/// the dot of a dotted pair, or a symbol of the program's own.
constexpr TokenKind SymbolKindOf(std::string_view symbol, bool definitionNext) {
  // Each test asked only of the symbols it can hold for: a number starts
  // with a digit, a sign or a point; T, nil and the dot are short.
  const char first = symbol[0];
  if (detail::IsDecimalDigit(first) || first == '+' || first == '-' || first == '.') {
    const TokenKind number = NumberKindOf(symbol);
    if (number != TokenKind::symbol) return number;
  }
  if (definitionNext) return TokenKind::definition;
  if (symbol.size() <= 3) {
    if (detail::IsWordInAnyCase(symbol, "t") || detail::IsWordInAnyCase(symbol, "nil")) return TokenKind::constant;
    if (symbol == ".") return TokenKind::operatorSign;
  }
  return IsAutolispBuiltin(symbol) ? TokenKind::keyword : TokenKind::symbol;
}

namespace detail {

// The string's bytes from `at` on, to its closing double quote (which it
// holds) or the line end; escapes are tokens of their own. Returns where
// the string ended, or the line's size when it goes on.
template <typename Emit>
std::size_t LexStringBody(std::string_view line, std::size_t at, std::size_t from, AutolispState& state,
                          Emit& emit) {
  // `from`: where the string token being made starts (its opening quote
  // on the line it opens on).
  if constexpr (StringStopSink<Emit>) {
    // Most strings close within 16 bytes, with no escape: those go whole
    // to the emitter, which searches them for its own bytes.
    const std::size_t window = std::min(line.size(), at + 16);
    const std::size_t first = FindStringStop(line.substr(0, window), at);
    if (first < window && line[first] == '"') {
      emit(TokenKind::string, line.substr(from, first + 1 - from), 0u);
      state.inString = false;
      return first + 1;
    }
    // The rest in parts, found by one search for both the lexer's bytes
    // and the emitter's: the bytes the emitter stops at as tokens of their
    // own, the bytes between handed on as they are.
    if (at > from) emit(TokenKind::string, line.substr(from, at - from), 0u);
    from = at;
    while ((at = FindStringOrSinkStop<Emit>(line, at)) < line.size()) {
      if (at > from) emit.PutStringStopFree(line.substr(from, at - from));
      const char c = line[at];
      const std::size_t length = c == '\\' ? EscapeLength(line, at) : 1;
      emit(c == '\\' ? TokenKind::escape : TokenKind::string, line.substr(at, length), 0u);
      at += length;
      from = at;
      if (c == '"') {
        state.inString = false;
        return at;
      }
    }
    if (line.size() > from) emit.PutStringStopFree(line.substr(from));
    state.inString = true;
    return line.size();
  }
  while ((at = FindStringStop(line, at)) < line.size()) {
    const char c = line[at];
    if (c == '"') {
      emit(TokenKind::string, line.substr(from, at + 1 - from), 0u);
      state.inString = false;
      return at + 1;
    }
    if (c == '\\') {
      if (at > from) emit(TokenKind::string, line.substr(from, at - from), 0u);
      const std::size_t length = EscapeLength(line, at);
      emit(TokenKind::escape, line.substr(at, length), 0u);
      at += length;
      from = at;
    }
  }
  if (line.size() > from) emit(TokenKind::string, line.substr(from), 0u);
  state.inString = true;
  return line.size();
}

// A block comment from `from` (its ";|" on the line it opens on), the
// closing "|" searched from `closeFrom`. Returns where it ended, or the
// line's size when it goes on.
template <typename Emit>
std::size_t LexBlockComment(std::string_view line, std::size_t from, std::size_t closeFrom, AutolispState& state,
                            Emit& emit) {
  const std::size_t close = closeFrom < line.size() ? line.find("|;", closeFrom) : std::string_view::npos;
  if (close == std::string_view::npos) {
    if (line.size() > from) emit(TokenKind::blockComment, line.substr(from), 0u);
    state.inBlockComment = true;
    return line.size();
  }
  emit(TokenKind::blockComment, line.substr(from, close + 2 - from), 0u);
  state.inBlockComment = false;
  return close + 2;
}

}  // namespace detail

/// Reports the tokens of `line` (one source line without its line end)
/// to `emit(kind, bytes, depth)`, reading and updating `state`: in order,
/// covering every byte once, each a view into `line`; `depth` is nonzero
/// for parentheses only. No token starts inside a well-formed UTF-8
/// character: every boundary stands at an ASCII byte, or after an escape
/// that took its whole character.
template <typename Emit>
void LexAutolispLine(std::string_view line, AutolispState& state, Emit&& emit) {
  std::size_t at = 0;
  if (state.inBlockComment) at = detail::LexBlockComment(line, 0, 0, state, emit);
  if (state.inString) at = detail::LexStringBody(line, 0, 0, state, emit);
  while (at < line.size()) {
    const std::size_t start = at;
    switch (detail::LispByteOf(line[at])) {
      case detail::LispByte::blank:
        while (at < line.size() && detail::LispByteOf(line[at]) == detail::LispByte::blank) ++at;
        emit(TokenKind::plain, line.substr(start, at - start), 0u);
        break;
      case detail::LispByte::open:
        ++state.depth;
        emit(TokenKind::parenthesis, line.substr(at, 1), detail::ReportedDepth(state.depth));
        ++at;
        state.afterOpen = true;
        state.definitionNext = false;
        break;
      case detail::LispByte::close:
        // An unmatched ")" closes nothing: it says depth 0.
        emit(TokenKind::parenthesis, line.substr(at, 1), detail::ReportedDepth(state.depth));
        if (state.depth > 0) --state.depth;
        ++at;
        state.afterOpen = state.definitionNext = false;
        break;
      case detail::LispByte::quote:
        emit(TokenKind::operatorSign, line.substr(at, 1), 0u);
        ++at;
        state.afterOpen = state.definitionNext = false;
        break;
      case detail::LispByte::doubleQuote:
        at = detail::LexStringBody(line, at + 1, at, state, emit);
        state.afterOpen = state.definitionNext = false;
        break;
      case detail::LispByte::semicolon:
        if (at + 1 < line.size() && line[at + 1] == '|') {
          at = detail::LexBlockComment(line, at, at + 2, state, emit);
        } else {
          emit(TokenKind::comment, line.substr(at), 0u);
          at = line.size();
        }
        break;
      case detail::LispByte::symbol: {
        while (at < line.size() && detail::LispByteOf(line[at]) == detail::LispByte::symbol) ++at;
        const std::string_view symbol = line.substr(start, at - start);
        emit(SymbolKindOf(symbol, state.definitionNext), symbol, 0u);
        state.definitionNext = state.afterOpen && (symbol.size() == 5 || symbol.size() == 7) &&
                               (detail::IsWordInAnyCase(symbol, "defun") || detail::IsWordInAnyCase(symbol, "defun-q"));
        state.afterOpen = false;
        break;
      }
    }
  }
}

}  // namespace lspcolor
