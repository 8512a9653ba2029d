#include "convert/class_lines.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "text/source_text.h"
#include "highlight/class_sink.h"
#include "highlight/entities.h"
#include "highlight/keywords.h"
#include "highlight/line_highlighter.h"
#include "highlight/size_bounds.h"
#include "lexers/autolisp_lexer.h"
#include "lexers/dcl_lexer.h"
#include "renderers/token_markup.h"

namespace lspcolor {
namespace {

using namespace std::string_view_literals;

// A line's start, around its number, which stands at each gap; the id
// prefix stands before the number at the first two.
constexpr std::array<std::string_view, 5> kLineStart = {
    "<span class=\"lsp-line\" id=\""sv,
    "\"><a href=\"#"sv,
    "\" data-line=\""sv,
    "\" aria-label=\"Line "sv,
    "\"></a>"sv,
};
constexpr std::string_view kIdLetter = "L";
constexpr std::size_t kPrefixedGaps = 2;

constexpr std::size_t kLineStartFixed = [] {
  std::size_t size = kPrefixedGaps * kIdLetter.size();
  for (std::string_view part : kLineStart) size += part.size();
  return size;
}();

// A line whose markup outgrows a block goes out in several writes, as the
// page's lines do.
constexpr std::size_t kPartEnough = kOutputBlockSize - kMostPastEnough;

// The start of each numbered line in turn, kept as the last one's bytes
// and counted on in place: an empty line is all line start, which then
// costs one copy and the change of its number's last digits.
struct LineStarts {
  std::string_view idPrefix;
  std::uint64_t number = 0;
  std::uint64_t nextLength = 1;     // the first number with one digit more
  std::string bytes;                // the start of line `number`
  std::array<std::size_t, 4> ends;  // where each copy of the number ends in it
};

// Makes `starts` that of the next line.
void Advance(LineStarts& starts) {
  if (++starts.number == starts.nextLength) {
    // A digit more: made afresh.
    starts.nextLength *= 10;
    starts.bytes.clear();
    AppendLineStart(starts.bytes, starts.idPrefix, starts.number);
    const std::size_t digits =
        (starts.bytes.size() - kLineStartFixed - kPrefixedGaps * starts.idPrefix.size()) / starts.ends.size();
    std::size_t end = 0;
    for (std::size_t gap = 0; gap < starts.ends.size(); ++gap) {
      end += kLineStart[gap].size() + digits;
      if (gap < kPrefixedGaps) end += starts.idPrefix.size() + kIdLetter.size();
      starts.ends[gap] = end;
    }
    return;
  }
  // Not a power of ten: the carry stops within the digits.
  for (const std::size_t end : starts.ends) {
    char* digit = starts.bytes.data() + end - 1;
    while (*digit == '9') *digit-- = '0';
    ++*digit;
  }
}

}  // namespace

std::string_view PaletteClasses(Palette palette) {
  switch (palette) {
    case Palette::light: return "lspcolor lsp-light";
    case Palette::dark: return "lspcolor lsp-dark";
    case Palette::classic: return "lspcolor lsp-classic";
    case Palette::automatic: break;
  }
  return "lspcolor";
}

std::string_view BlockStartFor(Palette palette) {
  switch (palette) {
    case Palette::light: return "<pre class=\"lspcolor lsp-light\"><code>";
    case Palette::dark: return "<pre class=\"lspcolor lsp-dark\"><code>";
    case Palette::classic: return "<pre class=\"lspcolor lsp-classic\"><code>";
    case Palette::automatic: break;
  }
  return "<pre class=\"lspcolor\"><code>";
}

void AppendLineStart(std::string& out, std::string_view idPrefix, std::uint64_t number) {
  char digits[20];
  const std::string_view written(digits, static_cast<std::size_t>(
                                             std::to_chars(digits, digits + sizeof digits, number).ptr - digits));
  for (std::size_t gap = 0; gap < kLineStart.size(); ++gap) {
    if (gap > 0) out.append(written);
    out.append(kLineStart[gap]);
    if (gap < kPrefixedGaps) {
      out.append(idPrefix);
      out.append(kIdLetter);
    }
  }
}

namespace {

// The block, each line's tokens written by `writeTokens(line)` (false when
// a write failed) between its line start and end.
template <typename WriteTokens>
bool WriteBlock(std::string_view text, const Options& options, Output& output, WriteTokens&& writeTokens) {
  SourceText source = MakeSourceText(text);
  LineStarts starts;
  starts.idPrefix = options.idPrefix;
  output.line.append(BlockStartFor(options.palette));
  while (HasMoreLines(source)) {
    const std::string_view line = CutNextLine(source);
    if (options.lineNumbers) {
      Advance(starts);
      output.line.append(starts.bytes);
    }
    if (!writeTokens(line)) return false;
    if (options.lineNumbers) output.line.append(kSpanClose);
    if (!EndLine(output)) return false;
  }
  return WriteLine(output, kBlockEnd);
}

bool WriteClassicBlock(std::string_view text, const Options& options, Output& output) {
  // The keywords are had before the first line, so memory that runs out
  // for them leaves no block begun.
  KeywordTable keywords;
  LoadKeywords(keywords, options.keywordCase);
  HighlightState state;
  state.blockComments = options.blockComments;
  ClassSink sink = ClassSinkFor(output.line);
  return WriteBlock(text, options, output, [&](std::string_view line) {
    std::size_t position = 0;
    while ((position = HighlightLinePart(line, position, state, keywords, sink, kPartEnough)) < line.size()) {
      if (!WriteLinePart(output)) return false;
    }
    FinishLine(state, keywords, sink);
    sink.EndLine();
    return true;
  });
}

// A lexer's reading (`lexLine(line, state, writer)` from a State).
template <typename State, typename LexLine>
bool WriteLexedBlock(std::string_view text, const Options& options, Output& output, LexLine&& lexLine) {
  State state;
  TokenMarkupWriter writer{output, Markup::classes};
  return WriteBlock(text, options, output, [&](std::string_view line) {
    lexLine(line, state, writer);
    writer.FinishLine();
    return output.error == 0;
  });
}

}  // namespace

bool WriteClassBlock(std::string_view text, const Options& options, Output& output) {
  switch (options.syntax) {
    case Syntax::autolisp:
      return WriteLexedBlock<AutolispState>(text, options, output, [](auto line, auto& state, auto& writer) {
        LexAutolispLine(line, state, writer);
      });
    case Syntax::dcl:
      return WriteLexedBlock<DclState>(text, options, output, [](auto line, auto& state, auto& writer) {
        LexDclLine(line, state, writer);
      });
    case Syntax::classic: break;
  }
  return WriteClassicBlock(text, options, output);
}

std::uint64_t ClassBlockSizeBound(std::string_view text, Syntax syntax, std::string_view idPrefix) {
  // A byte at its longest entity in a span of its own; a line at its
  // longest start (20 digits at each gap, the prefix twice) and end; the
  // block's tags.
  const std::uint64_t mostPerByte = syntax != Syntax::classic
                                         ? kLongestTokenMarkup + kLongestEntity
                                         : kLongestSpanOpen + kLongestEntity + kSpanClose.size();
  const std::uint64_t mostPerLine =
      kLineStartFixed + kPrefixedGaps * idPrefix.size() + (kLineStart.size() - 1) * 20 + kSpanClose.size() + 1;
  const std::uint64_t lines = 1 + CountLineFeeds(text);
  const std::uint64_t block = BlockStartFor(Palette::classic).size() + kBlockEnd.size() + 1;
  return mostPerByte * text.size() + mostPerLine * lines + block;
}

}  // namespace lspcolor
