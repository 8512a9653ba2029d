#include "driver/page.h"

#include "driver/charset.h"
#include "driver/class_lines.h"
#include "driver/class_page_frame.h"
#include "driver/page_frame.h"
#include "driver/source_text.h"
#include "highlight/entities.h"
#include "highlight/line_highlighter.h"

namespace lspcolor {
namespace {

constexpr std::size_t kPartEnough = kOutputBlockSize - kMostPastEnough;

// The page, or its lines alone when `sourceFile` is null, into `result`.
bool ConvertInMemory(std::string_view text, const std::string_view* sourceFile, std::string_view background,
                     const Options& options, ByteBuffer& result) {
  Output output;
  output.capture = &result;
  output.line.reserve(kOutputBlockSize + kMostPastEnough);  // the longest a line gets before it is written
  const bool written = sourceFile == nullptr ? WritePageLines(options, text, output)
                                             : WritePage(*sourceFile, background, options, text, output);
  // The first failed append is kept in the output, so no step whose
  // result went unchecked can give a cut page as a whole one.
  return CloseOutput(output) && written;
}

// Every line through one highlighter state. A line whose markup outgrows a
// block goes out in several writes, each but the last at most a block (so
// that a pipe, which holds one block, takes such a write whole); any other
// line in one.
bool WriteLines(SourceText& source, const KeywordTable& keywords, Output& output) {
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

}  // namespace

bool WritePage(std::string_view name, std::string_view background, const Options& options, std::string_view text,
               Output& output) {
  if (options.markup == Markup::classes) {
    const std::string_view charset = DeclaredCharset(options.charset, MakeSourceText(text).bytes);
    return WriteClassPrologue(name, background, charset, output) && WriteClassBlock(text, options, output) &&
           WriteClassEpilogue(output);
  }
  // The keywords are had before the first line, so memory that runs out
  // for them leaves no page begun.
  KeywordTable keywords;
  LoadKeywords(keywords, options.keywordCase);
  SourceText source = MakeSourceText(text);
  return WritePrologue(name, background, DeclaredCharset(options.charset, source.bytes), output) &&
         WriteLines(source, keywords, output) && WriteEpilogue(output);
}

bool WritePageLines(const Options& options, std::string_view text, Output& output) {
  if (options.markup == Markup::classes) return WriteClassBlock(text, options, output);
  SourceText source = MakeSourceText(text);
  KeywordTable keywords;
  LoadKeywords(keywords, options.keywordCase);
  return WriteLines(source, keywords, output);
}

bool PageInMemory(std::string_view text, std::string_view sourceFile, std::string_view background,
                  const Options& options, ByteBuffer& page) {
  return ConvertInMemory(text, &sourceFile, background, options, page);
}

bool LinesInMemory(std::string_view text, const Options& options, ByteBuffer& lines) {
  return ConvertInMemory(text, nullptr, {}, options, lines);
}

std::uint64_t PageSizeBound(std::string_view text, const std::string_view* sourceFile, std::string_view background,
                            const Options& options) {
  const std::string_view bytes = MakeSourceText(text).bytes;
  // For kCharsetAuto the longest declaration, "utf-8", is counted.
  const std::string_view declared = options.charset == kCharsetAuto ? "utf-8" : options.charset;
  if (options.markup == Markup::classes) {
    const std::uint64_t block = ClassBlockSizeBound(bytes);
    return sourceFile == nullptr ? block : block + ClassFrameSizeBound(*sourceFile, background, declared);
  }
  const std::uint64_t lines = LinesSizeBound(bytes);
  if (sourceFile == nullptr) return lines;
  // The names are counted below, at their longest; a label needs no entity.
  std::uint64_t frame = declared.size();
  for (const FrameLine& line : PrologueLines({}, background, declared)) {
    frame += line.before.size() + line.after.size() + 1;
  }
  for (std::string_view line : EpilogueLines()) frame += line.size() + 1;
  return lines + frame + kLongestEntity * (2 * std::uint64_t{sourceFile->size()} + background.size());
}

}  // namespace lspcolor
