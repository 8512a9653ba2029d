// Tokens as markup: each token of a reading in its kind's FONT tags or
// class span (token_kinds.h), its text escaped. The renderer owns the
// escaping; a lexer only says which bytes are of which kind.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/options.h"
#include "text/output.h"
#include "highlight/class_markup.h"
#include "highlight/entities.h"
#include "highlight/size_bounds.h"
#include "highlight/token_kinds.h"

namespace lspcolor {

/// Parentheses take their depth's class, lsp-depth-1 to lsp-depth-8, round
/// again from the ninth: enough for a stylesheet to tell neighbours apart.
inline constexpr std::uint32_t kDepthClasses = 8;

namespace detail {

constexpr std::array<Fragment, kDepthClasses + 1> MakeParenthesisSpans() {
  std::array<Fragment, kDepthClasses + 1> spans{};
  spans[0].Append("<span class=\"").Append(RowOf(TokenKind::parenthesis).cssClass).Append("\">");
  for (std::uint32_t depth = 1; depth <= kDepthClasses; ++depth) {
    const char digit[] = {static_cast<char>('0' + depth), '\0'};
    spans[depth].Append("<span class=\"").Append(RowOf(TokenKind::parenthesis).cssClass).Append(" lsp-depth-");
    spans[depth].Append(std::string_view(digit, 1)).Append("\">");
  }
  return spans;
}

}  // namespace detail

/// The span of a parenthesis at `depth` (0: one that closes no list).
inline constexpr std::array<Fragment, kDepthClasses + 1> kParenthesisSpans = detail::MakeParenthesisSpans();

namespace detail {

// A whole parenthesis token, "(" or ")" (a dialog's braces are not made
// beforehand), in its markup: in class markup by
// its depth's span (as kParenthesisSpans), in FONT markup in its kind's.
constexpr std::array<std::array<Fragment, kDepthClasses + 1>, 2> MakeParenthesisMarkup(Markup markup) {
  std::array<std::array<Fragment, kDepthClasses + 1>, 2> made{};
  const TokenKindRow& row = RowOf(TokenKind::parenthesis);
  for (std::size_t side = 0; side < 2; ++side) {
    const std::string_view sign = side == 0 ? "(" : ")";
    for (std::size_t depth = 0; depth <= kDepthClasses; ++depth) {
      if (markup == Markup::classes) {
        made[side][depth].Append(kParenthesisSpans[depth].view()).Append(sign).Append(kSpanClose);
      } else {
        made[side][depth].Append(row.fontOpen.view()).Append(sign).Append(row.fontClose.view());
      }
    }
  }
  return made;
}

inline constexpr auto kFontParentheses = MakeParenthesisMarkup(Markup::font);
inline constexpr auto kClassParentheses = MakeParenthesisMarkup(Markup::classes);

}  // namespace detail

/// The most markup a token of one byte gets around it, in either markup.
inline constexpr std::size_t kLongestTokenMarkup = [] {
  std::size_t longest = 0;
  for (const TokenKindRow& row : kTokenKindRows) {
    longest = std::max(longest, row.fontOpen.size + row.fontClose.size);
    longest = std::max(longest, SpanOpenFor(row.kind).size() + kSpanClose.size());
  }
  for (const Fragment& span : kParenthesisSpans) longest = std::max(longest, span.size + kSpanClose.size());
  return longest;
}();

namespace detail {

// Each kind's markup before and after its text, for one markup.
struct KindMarkup {
  std::array<Fragment, kTokenKindCount> open{};
  std::array<Fragment, kTokenKindCount> close{};
};

constexpr KindMarkup MakeKindMarkup(Markup markup) {
  KindMarkup made;
  for (std::size_t kind = 0; kind < kTokenKindCount; ++kind) {
    const TokenKindRow& row = kTokenKindRows[kind];
    if (markup == Markup::font) {
      made.open[kind] = row.fontOpen;
      made.close[kind] = row.fontClose;
    } else if (!row.cssClass.empty()) {
      made.open[kind].Append(SpanOpenFor(row.kind));
      made.close[kind].Append(kSpanClose);
    }
  }
  return made;
}

inline constexpr KindMarkup kFontKindMarkup = MakeKindMarkup(Markup::font);
inline constexpr KindMarkup kClassKindMarkup = MakeKindMarkup(Markup::classes);

// Each byte as the markup writes it, in eight bytes: its entity, or the
// byte itself; and how many of the eight count.
struct ByteMarkup {
  std::array<std::array<char, 8>, 256> bytes{};
  std::array<unsigned char, 256> size{};
};

constexpr ByteMarkup MakeByteMarkup() {
  ByteMarkup made;
  for (int c = 0; c < 256; ++c) {
    const std::string_view entity = EntityFor(static_cast<char>(c));
    if (entity.empty()) {
      made.bytes[c][0] = static_cast<char>(c);
      made.size[c] = 1;
    } else {
      for (std::size_t i = 0; i < entity.size(); ++i) made.bytes[c][i] = entity[i];
      made.size[c] = static_cast<unsigned char>(entity.size());
    }
  }
  return made;
}

inline constexpr ByteMarkup kByteMarkup = MakeByteMarkup();

// Whether one of the eight bytes of `word` is reserved: the zero-byte test
// on the word against each of the four (exact about whether, not where).
inline bool HoldsReserved(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  auto holds = [word](unsigned char byte) {
    const std::uint64_t x = word ^ (kOnes * byte);
    return (x - kOnes) & ~x & kHighs;
  };
  return (holds('&') | holds('<') | holds('>') | holds('"')) != 0;
}

}  // namespace detail

/// Writes tokens into the current line of `output`, as `markup` says: each
/// token in its kind's markup, but a string's parts and escapes on a line
/// in one markup of the string, each escape's own inside it. Short tokens
/// are gathered in a chunk of its own first (fewer, longer appends to the
/// line, and fixed-size copies that the compiler makes moves of). A line
/// that grows past a block goes out in parts of at most a block, as the
/// classic reading's lines do.
struct TokenMarkupWriter {
  // A token's text up to this long goes through the chunk, byte by byte;
  // a longer one goes to the line in pieces, each escaped in one pass.
  static constexpr std::size_t kShort = 64;
  static constexpr std::size_t kChunk = 8 * 1024;
  // Room past the chunk's end for the whole of a fragment's or an
  // entity's fixed-size copy.
  static constexpr std::size_t kSlack = Fragment::kCapacity + 8;
  static constexpr std::size_t kMostShort = 2 * Fragment::kCapacity + kLongestEntity * kShort;
  static constexpr std::size_t kPiece = kLongestRun;
  static constexpr std::size_t kPartEnough = kOutputBlockSize - kMostPastEnough;
  static_assert(kLongestEntity * kPiece + kLongestTokenMarkup <= kMostPastEnough);
  static_assert(kChunk <= kMostPastEnough, "a chunk handed on may pass the block by its size");

  Output& output;
  Markup markup = Markup::font;
  const char* textEnd = nullptr;  // the end of the text the tokens are of, if known: a copy may read on to it
  const detail::KindMarkup& kinds = markup == Markup::font ? detail::kFontKindMarkup : detail::kClassKindMarkup;
  const std::array<std::array<Fragment, kDepthClasses + 1>, 2>& parentheses =
      markup == Markup::font ? detail::kFontParentheses : detail::kClassParentheses;
  bool stringOpen = false;  // a string's markup is open on the line
  std::string_view bare{};  // text of the line waiting to be written as it is
  std::size_t used = 0;
  std::array<char, kChunk + kSlack> chunk{};

  void operator()(TokenKind kind, std::string_view text, std::uint32_t depth) {
    // A string's escapes stand inside its markup, which the string's parts
    // on the line share.
    const bool inString = kind == TokenKind::string || kind == TokenKind::escape;
    if (inString != stringOpen) {
      WriteBare();
      Put(inString ? kinds.open[kStringIndex] : kinds.close[kStringIndex], {}, kNone);
      stringOpen = inString;
    }
    if (kind == TokenKind::parenthesis && text.size() == 1 && (text[0] == '(' || text[0] == ')')) {
      // The commonest token: its whole markup made beforehand.
      WriteBare();
      if (kChunk - used < kMostShort) HandOn();
      const Fragment& whole = parentheses[text[0] == '(' ? 0 : 1][depth == 0 ? 0 : (depth - 1) % kDepthClasses + 1];
      std::memcpy(chunk.data() + used, whole.bytes.data(), Fragment::kCapacity);
      used += whole.size;
      return;
    }
    const auto index = static_cast<std::size_t>(kind);
    const Fragment& open = kind == TokenKind::parenthesis && markup == Markup::classes
                               ? kParenthesisSpans[depth == 0 ? 0 : (depth - 1) % kDepthClasses + 1]
                               : kinds.open[index];
    const Fragment& close = kinds.close[index];
    if (kind == TokenKind::string || (open.size == 0 && close.size == 0)) {
      AddBare(text);
    } else {
      WriteBare();
      Put(open, text, close);
    }
  }

  /// The bytes this markup must escape, which a lexer's own search for
  /// where a string's plain bytes end may look for as well, so that the
  /// bytes between are read once (PutStringStopFree).
  static constexpr bool IsStop(char c) { return IsReserved(c); }
#if defined(LSPCOLOR_SCAN16)
  static unsigned StopsIn16(const char* at) { return lspcolor::detail::ReservedIn16(at); }
#endif

  /// Writes `text`, a part of a string that holds no byte IsStop names,
  /// as it is: the same bytes as a string token of that text, less the
  /// search for what to escape.
  void PutStringStopFree(std::string_view text) {
    if (!stringOpen) {
      WriteBare();
      Put(kinds.open[kStringIndex], {}, kNone);
      stringOpen = true;
    }
    WriteBare();
    if (text.size() <= kShort) {
      if (kChunk - used < kMostShort) HandOn();
      std::memcpy(chunk.data() + used, text.data(), text.size());
      used += text.size();
      return;
    }
    HandOn();
    for (std::size_t at = 0;;) {
      output.line.append(text.substr(at, kPiece));
      at += kPiece;
      if (at >= text.size()) break;
      if (output.line.size() >= kPartEnough) WriteLinePart(output);
    }
  }

  /// Ends the line's markup (a string's, which the next line opens anew)
  /// and hands on what the chunk holds to the line; must come before the
  /// line is ended.
  void FinishLine() {
    WriteBare();
    if (stringOpen) Put(kinds.close[kStringIndex], {}, kNone);
    stringOpen = false;
    HandOn();
  }

  /// Writes `markup` as it is between tokens (a link's tags, which the
  /// caller escapes and balances).
  void PutMarkup(std::string_view markup) {
    WriteBare();
    HandOn();
    output.line.append(markup);
  }

 private:
  static constexpr std::size_t kStringIndex = static_cast<std::size_t>(TokenKind::string);
  static constexpr Fragment kNone{};

  // Text without markup of its own (blanks, symbols, a string's parts in
  // its string's markup) waits in `bare`, so that neighbours on the line
  // go out as one run.
  void AddBare(std::string_view text) {
    if (!bare.empty() && bare.data() + bare.size() == text.data()) {
      bare = {bare.data(), bare.size() + text.size()};
      return;
    }
    WriteBare();
    bare = text;
  }

  void WriteBare() {
    if (bare.empty()) return;
    Put(kNone, bare, kNone);
    bare = {};
  }

  // `text` escaped between `open` and `close`.
  void Put(const Fragment& open, std::string_view text, const Fragment& close) {
    if (text.size() > kShort) {
      WriteLong(open.view(), text, close.view());
      return;
    }
    if (kChunk - used < kMostShort) HandOn();
    char* at = chunk.data() + used;
    std::memcpy(at, open.bytes.data(), Fragment::kCapacity);
    at += open.size;
    // Eight bytes at a time while none is reserved, then a byte at a time:
    // short texts are mostly a few bytes, for which a vector loop's set-up
    // costs more than it saves.
    std::size_t copied = 0;
#if defined(LSPCOLOR_SCAN16)
    // A text of at most 16 bytes that the source goes on 16 bytes from:
    // tested for reserved bytes and copied in one move each (the bytes past
    // it are masked off for the test, and overwritten by what follows).
    if (text.size() - 1 < 16 && textEnd != nullptr && textEnd - text.data() >= 16 &&
        (lspcolor::detail::ReservedIn16(text.data()) & ((1u << text.size()) - 1)) == 0) {
      std::memcpy(at, text.data(), 16);
      at += text.size();
      copied = text.size();
    }
#endif
    for (; copied + 8 <= text.size(); copied += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + copied, 8);
      if (detail::HoldsReserved(word)) break;
      std::memcpy(at, &word, 8);
      at += 8;
    }
    for (char c : text.substr(copied)) {
      const auto byte = static_cast<unsigned char>(c);
      if (detail::kByteMarkup.size[byte] == 1) {
        *at++ = c;
      } else {
        std::memcpy(at, detail::kByteMarkup.bytes[byte].data(), 8);
        at += detail::kByteMarkup.size[byte];
      }
    }
    std::memcpy(at, close.bytes.data(), Fragment::kCapacity);
    at += close.size;
    used = static_cast<std::size_t>(at - chunk.data());
  }

  // Hands on what the chunk holds to the line, and the line's part when it
  // has grown past a block.
  void HandOn() {
    output.line.append(chunk.data(), used);
    used = 0;
    if (output.line.size() >= kPartEnough) WriteLinePart(output);
  }

  void WriteLong(std::string_view open, std::string_view text, std::string_view close) {
    HandOn();
    std::string& line = output.line;
    line.append(open);
    for (std::size_t at = 0;;) {
      AppendEscaped(line, text.substr(at, kPiece));
      at += kPiece;
      if (at >= text.size()) break;
      if (line.size() >= kPartEnough) WriteLinePart(output);
    }
    line.append(close);
  }
};

}  // namespace lspcolor
