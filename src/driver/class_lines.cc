#include "driver/class_lines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "driver/source_text.h"
#include "highlight/class_sink.h"
#include "highlight/entities.h"
#include "highlight/keywords.h"
#include "highlight/line_highlighter.h"
#include "highlight/size_bounds.h"

namespace lspcolor {
namespace {

using namespace std::string_view_literals;

// A line's start, around its number, which stands at each gap.
constexpr std::array<std::string_view, 5> kLineStart = {
    "<span class=\"lsp-line\" id=\"L"sv,
    "\"><a href=\"#L"sv,
    "\" data-line=\""sv,
    "\" aria-label=\"Line "sv,
    "\"></a>"sv,
};

constexpr std::size_t kLineStartFixed = [] {
  std::size_t size = 0;
  for (std::string_view part : kLineStart) size += part.size();
  return size;
}();

// A line whose markup outgrows a block goes out in several writes, as the
// page's lines do.
constexpr std::size_t kPartEnough = kOutputBlockSize - kMostPastEnough;

}  // namespace

std::string_view BlockStartFor(Palette palette) {
  switch (palette) {
    case Palette::light: return "<pre class=\"lspcolor lsp-light\"><code>";
    case Palette::dark: return "<pre class=\"lspcolor lsp-dark\"><code>";
    case Palette::classic: return "<pre class=\"lspcolor lsp-classic\"><code>";
    case Palette::automatic: break;
  }
  return "<pre class=\"lspcolor\"><code>";
}

void AppendLineStart(std::string& out, std::uint64_t number) {
  constexpr std::size_t kMostDigits = 20;
  char digits[kMostDigits];
  const std::size_t count = static_cast<std::size_t>(std::to_chars(digits, digits + kMostDigits, number).ptr - digits);
  // Written in place with copies of fixed sizes (an empty line's markup is
  // all line start): room for the longest start and one more number, since
  // each number is copied whole and what lies past it overwritten.
  const std::size_t start = out.size();
  out.resize(start + kLineStartFixed + kLineStart.size() * kMostDigits);
  char* at = out.data() + start;
  auto put = [&at](std::string_view part) {
    std::memcpy(at, part.data(), part.size());
    at += part.size();
  };
  auto putNumber = [&at, &digits, count] {
    std::memcpy(at, digits, kMostDigits);
    at += count;
  };
  put(kLineStart[0]);
  putNumber();
  put(kLineStart[1]);
  putNumber();
  put(kLineStart[2]);
  putNumber();
  put(kLineStart[3]);
  putNumber();
  put(kLineStart[4]);
  out.resize(static_cast<std::size_t>(at - out.data()));
}

bool WriteClassBlock(std::string_view text, const Options& options, Output& output) {
  // The keywords are had before the first line, so memory that runs out
  // for them leaves no block begun.
  KeywordTable keywords;
  LoadKeywords(keywords, options.keywordCase);
  SourceText source = MakeSourceText(text);
  HighlightState state;
  state.blockComments = options.blockComments;
  ClassSink sink = ClassSinkFor(output.line);
  output.line.append(BlockStartFor(options.palette));
  for (std::uint64_t number = 1; HasMoreLines(source); ++number) {
    const std::string_view line = CutNextLine(source);
    if (options.lineNumbers) AppendLineStart(output.line, number);
    std::size_t position = 0;
    while ((position = HighlightLinePart(line, position, state, keywords, sink, kPartEnough)) < line.size()) {
      if (!WriteLinePart(output)) return false;
    }
    FinishLine(state, keywords, sink);
    sink.EndLine();
    if (options.lineNumbers) output.line.append(kSpanClose);
    if (!EndLine(output)) return false;
  }
  return WriteLine(output, kBlockEnd);
}

std::uint64_t ClassBlockSizeBound(std::string_view text) {
  // A byte at its longest entity in a span of its own; a line at its
  // longest start (20 digits at each gap) and end; the block's tags.
  constexpr std::uint64_t kMostPerByte = kLongestSpanOpen + kLongestEntity + kSpanClose.size();
  const std::uint64_t mostPerLine = kLineStartFixed + (kLineStart.size() - 1) * 20 + kSpanClose.size() + 1;
  const std::uint64_t lines = 1 + CountLineFeeds(text);
  const std::uint64_t block = BlockStartFor(Palette::classic).size() + kBlockEnd.size() + 1;
  return kMostPerByte * text.size() + mostPerLine * lines + block;
}

}  // namespace lspcolor
