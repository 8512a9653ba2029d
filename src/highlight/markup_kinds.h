// The kind of each byte of a highlighted line, read from the markup the
// highlighter wrote for it: what the page colours a byte as is decided by
// the font it stands in, so this is where the tokens take their kinds from.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "highlight/token.h"

namespace lspcolor {

/// The fonts open at a point of the page, innermost last. One lives for the
/// whole text, as markup stays open over a line end (strings, numbers).
using OpenFonts = std::vector<TokenKind>;

/// Calls `take(offset, length, kind)` for each run of bytes of `line` that
/// `markup` (the highlighter's output for the line, or one part of it)
/// writes in one font, in turn from `offset`, given the fonts open before
/// it; leaves in `fonts` those open after it and returns the offset of the
/// next byte to be written. A run may be cut where markup stands between
/// bytes of one kind.
template <typename Take>
std::size_t ReadMarkupKinds(std::string_view line, std::size_t offset, std::string_view markup, OpenFonts& fonts,
                            Take&& take);

/// The kind of a font, by its COLOR attribute value.
TokenKind KindOfColor(std::string_view color);

template <typename Take>
std::size_t ReadMarkupKinds(std::string_view line, std::size_t offset, std::string_view markup, OpenFonts& fonts,
                            Take&& take) {
  constexpr std::string_view kFontOpen = "<FONT COLOR=";
  constexpr std::string_view kFontClose = "</FONT>";
  for (std::size_t at = 0; at < markup.size();) {
    if (markup[at] == '<') {
      const std::size_t end = markup.find('>', at) + 1;
      const std::string_view tag = markup.substr(at, end - at);
      if (tag.starts_with(kFontOpen)) {
        fonts.push_back(KindOfColor(tag.substr(kFontOpen.size(), tag.size() - kFontOpen.size() - 1)));
      } else if (tag == kFontClose && !fonts.empty()) {
        fonts.pop_back();
      }
      at = end;
      continue;
    }
    TokenKind kind = fonts.empty() ? TokenKind::plain : fonts.back();
    std::size_t length = 1;
    if (markup[at] == '&') {
      at = markup.find(';', at) + 1;  // an entity: one byte of the line
    } else {
      // Copied bytes, up to the next tag or entity.
      std::size_t end = at + 1;
      while (end < markup.size() && markup[end] != '<' && markup[end] != '&') ++end;
      length = end - at;
      at = end;
    }
    // The hash sign has the keyword's font and markup of its own, but is a
    // kind of its own; no keyword holds one.
    if (kind == TokenKind::keyword && line[offset] == '#') kind = TokenKind::hash;
    take(offset, length, kind);
    offset += length;
  }
  return offset;
}

}  // namespace lspcolor
