// Tokens as class markup with links: the tokens that stand where an anchor
// says (a call's name, a load's string) inside <a href>, or inside a
// <span id> that links aim at (a dialog's name, a tile's key), every other
// token as TokenMarkupWriter writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/entities.h"
#include "renderers/token_markup.h"

namespace lspcolor {

/// A link on the token that starts at `line` and `column` (1-based, the
/// column in bytes): `href` as it stands in the attribute, not yet escaped;
/// with an empty `href`, a target whose `id` links name.
struct TokenAnchor {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string href;
  std::string id;
  bool operator==(const TokenAnchor&) const = default;
};

/// Writes the tokens of one line after another, as TokenMarkupWriter does,
/// each token that an anchor names inside its link; a string's link holds
/// its parts on its line. `anchors` in the order of the text.
struct LinkedMarkupWriter {
  TokenMarkupWriter writer;
  const std::vector<TokenAnchor>& anchors;
  std::size_t next = 0;        // the first anchor not yet reached
  std::size_t line = 0;        // the line being written, 1-based
  std::string_view lineText;   // its bytes, which the tokens view
  bool stringLinkOpen = false; // a string's link is open on the line
  std::string_view linkEnd;    // what closes it

  LinkedMarkupWriter(Output& output, const std::vector<TokenAnchor>& sortedAnchors)
      : writer{output, Markup::classes}, anchors(sortedAnchors) {}

  void StartLine(std::size_t number, std::string_view text) {
    line = number;
    lineText = text;
  }

  void operator()(TokenKind kind, std::string_view text, std::uint32_t depth) {
    const bool inString = kind == TokenKind::string || kind == TokenKind::escape;
    if (stringLinkOpen && !inString) CloseStringLink();
    const std::size_t column = static_cast<std::size_t>(text.data() - lineText.data()) + 1;
    while (next < anchors.size() &&
           (anchors[next].line < line || (anchors[next].line == line && anchors[next].column < column))) {
      ++next;
    }
    if (next == anchors.size() || anchors[next].line != line || anchors[next].column != column) {
      writer(kind, text, depth);
      return;
    }
    const TokenAnchor& anchor = anchors[next++];
    if (kind == TokenKind::string) {
      if (stringLinkOpen) CloseStringLink();
      // The string's markup opens first, so that the link stands inside it.
      writer(kind, {}, 0);
      writer.PutMarkup(LinkStart(anchor));
      writer(kind, text, depth);
      stringLinkOpen = true;
      linkEnd = LinkEnd(anchor);
      return;
    }
    // Ends a string's markup that stands right before, outside the link.
    writer(TokenKind::plain, {}, 0);
    writer.PutMarkup(LinkStart(anchor));
    writer(kind, text, depth);
    writer.PutMarkup(LinkEnd(anchor));
  }

  void FinishLine() {
    if (stringLinkOpen) CloseStringLink();
    writer.FinishLine();
  }

 private:
  void CloseStringLink() {
    writer.PutMarkup(linkEnd);
    stringLinkOpen = false;
  }

  static std::string LinkStart(const TokenAnchor& anchor) {
    std::string start = anchor.href.empty() ? "<span id=\"" : "<a href=\"";
    AppendEscaped(start, anchor.href.empty() ? anchor.id : anchor.href);
    start.append("\">");
    return start;
  }

  static std::string_view LinkEnd(const TokenAnchor& anchor) { return anchor.href.empty() ? "</span>" : "</a>"; }
};

}  // namespace lspcolor
