#include "driver/page.h"

#include "driver/charset.h"
#include "driver/page_frame.h"
#include "highlight/entities.h"
#include "highlight/line_highlighter.h"

namespace lspcolor {
namespace {

constexpr std::size_t kPartEnough = kOutputBlockSize - kMostPastEnough;

// The page, or its lines alone when `sourceFile` is null, into `result`.
bool ConvertInMemory(std::string_view text, const std::string_view* sourceFile, std::string_view background,
                     const PageOptions& options, ByteBuffer& result) {
  KeywordTable keywords;
  LoadKeywords(keywords, options.keywordCase);
  SourceText source = MakeSourceText(text);
  Output output;
  output.capture = &result;
  output.line.reserve(kOutputBlockSize + kMostPastEnough);  // the longest a line gets before it is written
  const bool written = sourceFile == nullptr
                           ? WritePageLines(source, keywords, output)
                           : WritePage(*sourceFile, background, DeclaredCharset(options.charset, source.bytes),
                                       source, keywords, output);
  // The first failed append is kept in the output, so no step whose
  // result went unchecked can give a cut page as a whole one.
  return CloseOutput(output) && written;
}

}  // namespace

bool WritePage(std::string_view sourceFile, std::string_view background, std::string_view charset,
               SourceText& source, const KeywordTable& keywords, Output& output) {
  return WritePrologue(sourceFile, background, charset, output) && WritePageLines(source, keywords, output) &&
         WriteEpilogue(output);
}

// Every line through one highlighter state. A line whose markup outgrows a
// block goes out in several writes, each but the last at most a block (so
// that a pipe, which holds one block, takes such a write whole); any other
// line in one.
bool WritePageLines(SourceText& source, const KeywordTable& keywords, Output& output) {
  HighlightState state;
  while (HasMoreLines(source)) {
    const std::string_view line = CutNextLine(source);
    std::size_t position = 0;
    while ((position = HighlightLinePart(line, position, state, keywords, output.line, kPartEnough)) <
           line.size()) {
      if (!WriteLinePart(output)) return false;
    }
    FinishLine(state, keywords, output.line);
    if (!EndLine(output)) return false;
  }
  return true;
}

bool PageInMemory(std::string_view text, std::string_view sourceFile, std::string_view background,
                  const PageOptions& options, ByteBuffer& page) {
  return ConvertInMemory(text, &sourceFile, background, options, page);
}

bool LinesInMemory(std::string_view text, const PageOptions& options, ByteBuffer& lines) {
  return ConvertInMemory(text, nullptr, {}, options, lines);
}

std::uint64_t PageSizeBound(std::string_view text, const std::string_view* sourceFile, std::string_view background,
                            const PageOptions& options) {
  const std::uint64_t lines = LinesSizeBound(MakeSourceText(text).bytes);
  if (sourceFile == nullptr) return lines;
  // The names are counted below, at their longest; a label needs no entity.
  // For kCharsetAuto the longest declaration, "utf-8", is counted.
  const std::string_view declared = options.charset == kCharsetAuto ? "utf-8" : options.charset;
  std::uint64_t frame = declared.size();
  for (const FrameLine& line : PrologueLines({}, background, declared)) {
    frame += line.before.size() + line.after.size() + 1;
  }
  for (std::string_view line : EpilogueLines()) frame += line.size() + 1;
  return lines + frame + kLongestEntity * (2 * std::uint64_t{sourceFile->size()} + background.size());
}

}  // namespace lspcolor
