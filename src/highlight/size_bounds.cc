#include "highlight/size_bounds.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "highlight/char_class.h"
#include "highlight/keywords.h"
#include "highlight/kind_markup.h"
#include "text/scan16.h"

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
constexpr std::uint64_t kMostOutputOfAnyByte = *std::max_element(kMostOutputPerByte.begin(), kMostOutputPerByte.end());

std::uint64_t BlockCommentsBound(std::string_view text, bool blockComments) {
  if (!blockComments) return 0;
  return CountLineFeeds(text) * (kCommentOpen.size + kCommentClose.size);
}

}  // namespace

std::uint64_t CountLineFeeds(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  std::uint64_t count = 0;
#if defined(LSPCOLOR_SCAN16)
  using namespace detail;
  const Bytes16 lineFeed = Splat16('\n');
  // Line feeds are sparse: a bit at a time costs less than a popcount
  // call where the processor has no instruction for it.
  for (; end - at >= 16; at += 16) {
    for (unsigned hits = Bits16(Equal16(Load16(at), lineFeed)); hits != 0; hits &= hits - 1) ++count;
  }
#endif
  return count + static_cast<std::uint64_t>(std::count(at, end, '\n'));
}

std::uint64_t LinesSizeBound(std::string_view text, bool blockComments) {
  std::uint64_t bound = 1;  // the line end of a last line without a line feed
  for (char c : text) bound += kMostOutputPerByte[static_cast<unsigned char>(c)];
  return bound + BlockCommentsBound(text, blockComments);
}

std::uint64_t QuickLinesSizeBound(std::string_view text, bool blockComments) {
  return 1 + kMostOutputOfAnyByte * text.size() + BlockCommentsBound(text, blockComments);
}

}  // namespace lspcolor
