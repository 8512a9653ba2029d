#include "convert/page.h"

#include "text/charset.h"
#include "convert/class_lines.h"
#include "convert/class_page_frame.h"
#include "convert/page_frame.h"
#include "text/source_text.h"
#include "highlight/entities.h"
#include "highlight/line_highlighter.h"
#include "lexers/autolisp_lexer.h"
#include "lexers/dcl_lexer.h"
#include "renderers/token_markup.h"

namespace lspcolor {
namespace {

constexpr std::size_t kPartEnough = kOutputBlockSize - kMostPastEnough;

// The page, or its lines alone when `sourceFile` is null, into `result`.
bool ConvertInMemory(const FileText& text, const std::string_view* sourceFile, std::string_view background,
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
bool WriteLines(SourceText& source, const KeywordTable& keywords, const Options& options, Output& output) {
  HighlightState state;
  state.blockComments = options.blockComments;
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

// A lexer's reading (`lexLine(line, state, writer)` from a State): each
// line's tokens in the page's FONT markup.
template <typename State, typename LexLine>
bool WriteLexedLines(SourceText& source, Output& output, LexLine&& lexLine) {
  State state;
  TokenMarkupWriter writer{output, Markup::font};
  while (HasMoreLines(source)) {
    lexLine(CutNextLine(source), state, writer);
    writer.FinishLine();
    if (!EndLine(output)) return false;
  }
  return true;
}

// The lines as the options read them.
bool WriteFontLines(SourceText& source, const KeywordTable& keywords, const Options& options, Output& output) {
  switch (options.syntax) {
    case Syntax::autolisp:
      return WriteLexedLines<AutolispState>(source, output, [](auto line, auto& state, auto& writer) {
        LexAutolispLine(line, state, writer);
      });
    case Syntax::dcl:
      return WriteLexedLines<DclState>(source, output, [](auto line, auto& state, auto& writer) {
        LexDclLine(line, state, writer);
      });
    case Syntax::classic: break;
  }
  return WriteLines(source, keywords, options, output);
}

}  // namespace

namespace {

// The charset setting in effect: class markup declares UTF-8 for valid
// UTF-8 text unless told otherwise, as kCharsetAuto does.
std::string_view CharsetSetting(const Options& options) {
  return options.charset.empty() && options.markup == Markup::classes ? kCharsetAuto : options.charset;
}

}  // namespace

std::string_view PageCharset(const Options& options, const FileText& text) {
  return text.fromUtf16 ? std::string_view("utf-8")
                        : DeclaredCharset(CharsetSetting(options), MakeSourceText(text.bytes).bytes);
}

bool WritesNamesAsLetters(const Options& options, const FileText& text) {
  return !CharsetSetting(options).empty() || text.fromUtf16;
}

bool WritePage(std::string_view name, std::string_view background, const Options& options, const FileText& text,
               Output& output) {
  const std::string_view charset = PageCharset(options, text);
  const NameForm names = !WritesNamesAsLetters(options, text) || IsUtf8Label(charset) ? NameForm::asGiven
                                                                                     : NameForm::references;
  if (options.markup == Markup::classes) {
    return WriteClassPrologue(name, background, charset, options.palette, names, output) &&
           WriteClassBlock(text.bytes, options, output) && WriteClassEpilogue(output);
  }
  // The keywords are had before the first line, so memory that runs out
  // for them leaves no page begun.
  KeywordTable keywords;
  LoadKeywords(keywords, options.keywordCase);
  SourceText source = MakeSourceText(text.bytes);
  return WritePrologue(name, background, charset, names, output) &&
         WriteFontLines(source, keywords, options, output) && WriteEpilogue(output);
}

bool WritePageLines(const Options& options, const FileText& text, Output& output) {
  if (options.markup == Markup::classes) return WriteClassBlock(text.bytes, options, output);
  SourceText source = MakeSourceText(text.bytes);
  KeywordTable keywords;
  LoadKeywords(keywords, options.keywordCase);
  return WriteFontLines(source, keywords, options, output);
}

bool PageInMemory(const FileText& text, std::string_view sourceFile, std::string_view background,
                  const Options& options, ByteBuffer& page) {
  return ConvertInMemory(text, &sourceFile, background, options, page);
}

bool LinesInMemory(const FileText& text, const Options& options, ByteBuffer& lines) {
  return ConvertInMemory(text, nullptr, {}, options, lines);
}

namespace {

// A lexer's FONT lines: each byte a token of its own at its longest markup
// and entity, and each line its line feed.
std::uint64_t LexedLinesSizeBound(std::string_view bytes) {
  return (kLongestTokenMarkup + kLongestEntity) * std::uint64_t{bytes.size()} + CountLineFeeds(bytes) + 1;
}

// PageSizeBound, with each byte of the text read or counted at its most.
std::uint64_t SizeBound(const FileText& text, const std::string_view* sourceFile, std::string_view background,
                        const Options& options, bool eachByte) {
  const std::string_view bytes = MakeSourceText(text.bytes).bytes;
  // For kCharsetAuto the longest declaration, "utf-8", is counted; the
  // names at their longest (a reference, at most 10 bytes for 4, is shorter
  // than an entity a byte); a label needs no entity.
  const std::string_view declared =
      IsCharsetAuto(CharsetSetting(options)) || text.fromUtf16 ? std::string_view("utf-8") : options.charset;
  if (options.markup == Markup::classes) {
    const std::uint64_t block = ClassBlockSizeBound(bytes, options.syntax, options.idPrefix);
    return sourceFile == nullptr ? block : block + ClassFrameSizeBound(*sourceFile, background, declared);
  }
  const std::uint64_t lines = options.syntax != Syntax::classic ? LexedLinesSizeBound(bytes)
                              : eachByte ? LinesSizeBound(bytes, options.blockComments)
                                         : QuickLinesSizeBound(bytes, options.blockComments);
  if (sourceFile == nullptr) return lines;
  std::uint64_t frame = declared.size();
  for (const FrameLine& line : PrologueLines({}, background, declared)) {
    frame += line.before.size() + line.after.size() + 1;
  }
  for (std::string_view line : EpilogueLines()) frame += line.size() + 1;
  return lines + frame + kLongestNameByte * (2 * std::uint64_t{sourceFile->size()} + background.size());
}

}  // namespace

std::uint64_t PageSizeBound(const FileText& text, const std::string_view* sourceFile, std::string_view background,
                            const Options& options) {
  return SizeBound(text, sourceFile, background, options, true);
}

std::uint64_t QuickPageSizeBound(const FileText& text, const std::string_view* sourceFile,
                                 std::string_view background, const Options& options) {
  return SizeBound(text, sourceFile, background, options, false);
}

}  // namespace lspcolor
