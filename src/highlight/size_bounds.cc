#include "highlight/size_bounds.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "highlight/char_class.h"
#include "highlight/keywords.h"
#include "highlight/kind_markup.h"

namespace lspcolor {
namespace {

// The most output that one byte can account for, wherever it stands: its
// own markup in code (which is never shorter than in a string or comment),
// the closing tags of the markup it opens (a number's, closed by a later
// byte or the line end; a comment's, closed at the line end), and for a
// word byte its share of the keyword markup around a word, which is never
// shorter than the shortest keyword. A line feed becomes the line end.
constexpr std::array<std::uint8_t, 256> MakeMostOutputPerByte() {
  constexpr std::size_t kKeywordShare =
      (kKeywordOpen.size + kKeywordClose.size + kShortestKeyword - 1) / kShortestKeyword;
  std::array<std::uint8_t, 256> most{};
  for (int c = 0; c < 256; ++c) {
    std::size_t bytes = 1;
    switch (ClassOf(static_cast<char>(c))) {
      case CharClass::WordChar: bytes = 1 + kKeywordShare; break;
      case CharClass::Digit: bytes = std::max(kNumberOpen.size + 1 + kFontClose.size, 1 + kKeywordShare); break;
      case CharClass::Operator: bytes = kOperatorMarkup[c].size; break;
      case CharClass::Semicolon: bytes = kCommentOpen.size + 1 + kCommentClose.size; break;
      case CharClass::Quote: bytes = std::max(kStringOpenQuote.size, kStringCloseQuote.size); break;
      case CharClass::Hash: bytes = kHashMarkup.size; break;
      case CharClass::Other: bytes = 1; break;
    }
    most[c] = static_cast<std::uint8_t>(bytes);
  }
  return most;
}
constexpr std::array<std::uint8_t, 256> kMostOutputPerByte = MakeMostOutputPerByte();

}  // namespace

std::uint64_t LinesSizeBound(std::string_view text, bool blockComments) {
  std::uint64_t bound = 1;  // the line end of a last line without a line feed
  for (char c : text) bound += kMostOutputPerByte[static_cast<unsigned char>(c)];
  if (blockComments) {
    const auto lineFeeds = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    bound += lineFeeds * (kCommentOpen.size + kCommentClose.size);
  }
  return bound;
}

}  // namespace lspcolor
