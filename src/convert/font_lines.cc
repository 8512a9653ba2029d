/*
 * Passes the FONT page's frame on to the shared frame writers and bounds the page's size. The
 * bound walks the same PrologueLines and EpilogueLines that get written, so it follows changes to
 * the frame's text.
 */
#include "convert/font_lines.h"

#include "convert/page_frame.h"
#include "highlight/entities.h"

namespace lspcolor {
namespace {

// A lexer's FONT lines: each byte a token of its own at its longest markup
// and entity, and each line its line feed.
std::uint64_t LexedLinesSizeBound(std::string_view bytes) {
  // The 1 is for a last line without a feed: "a\nb" has one feed but two line ends.
  return (kLongestTokenMarkup + kLongestEntity) * std::uint64_t{bytes.size()} + CountLineFeeds(bytes) + 1;
}

}  // namespace

bool FontLines::WritePrologue(std::string_view name, std::string_view background, std::string_view charset,
                              const Options&, NameForm names, Output& output) {
  return lspcolor::WritePrologue(name, background, charset, names, output);
}

bool FontLines::WriteEpilogue(Output& output) { return lspcolor::WriteEpilogue(output); }

std::uint64_t FontLines::SizeBound(std::string_view bytes, const std::string_view* sourceFile,
                                   std::string_view background, std::string_view declared, const Options& options,
                                   bool eachByte) {
  // Only the classic reading heeds eachByte.
  const std::uint64_t lines = options.syntax != Syntax::classic ? LexedLinesSizeBound(bytes)
                              : eachByte ? LinesSizeBound(bytes, options.blockComments)
                                         : QuickLinesSizeBound(bytes, options.blockComments);
  if (sourceFile == nullptr) return lines;
  std::uint64_t frame = declared.size();
  // The name stays out here and is added below; background still picks the BODY form, and a
  // non-empty charset adds its META line.
  for (const FrameLine& line : PrologueLines({}, background, declared)) {
    frame += line.before.size() + line.after.size() + 1;
  }
  for (std::string_view line : EpilogueLines()) frame += line.size() + 1;
  // Twice, as title and heading.
  return lines + frame + kLongestNameByte * (2 * std::uint64_t{sourceFile->size()} + background.size());
}

}  // namespace lspcolor
