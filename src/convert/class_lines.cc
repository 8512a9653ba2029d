/*
 * Builds the class markup around highlighted lines: the block's opening tags, the numbered start
 * of each line, and upper bounds on the bytes written. The line loop drives a ClassLines renderer,
 * which calls Advance once per numbered line and appends the bytes kept in LineStarts. Advance
 * edits those bytes in place and has AppendLineStart build them afresh when the number gains a
 * digit, so both depend on the same layout of fixed parts, prefix and number.
 */
#include "convert/class_lines.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "convert/class_page_frame.h"
#include "convert/line_loop.h"
#include "highlight/entities.h"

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

// Bytes of a line start apart from the digits and the caller's prefix; Advance and the size bound
// both rely on it matching what AppendLineStart writes.
constexpr std::size_t kLineStartFixed = [] {
  std::size_t size = kPrefixedGaps * kIdLetter.size();
  for (std::string_view part : kLineStart) size += part.size();
  return size;
}();

}  // namespace

// From the initial number 0 and nextLength 1, the first call reaches 1 and builds the bytes. Going
// from 9 to 10 builds them again, while 19 to 20 only edits digits.
void Advance(LineStarts& starts) {
  if (++starts.number == starts.nextLength) {
    // A digit more: made afresh.
    starts.nextLength *= 10;
    starts.bytes.clear();
    AppendLineStart(starts.bytes, starts.idPrefix, starts.number);
    // What is left after the fixed parts and the two prefixes is four equal copies of the number:
    // at 10, eight bytes give two digits each.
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
    // Each end lies one past its copy's last digit. For 199, both nines become 0 and the 1 becomes
    // 2, giving 200.
    char* digit = starts.bytes.data() + end - 1;
    while (*digit == '9') *digit-- = '0';
    ++*digit;
  }
}

std::string_view PaletteClasses(Palette palette) {
  switch (palette) {
    case Palette::light: return "lspcolor lsp-light";
    case Palette::dark: return "lspcolor lsp-dark";
    case Palette::classic: return "lspcolor lsp-classic";
    case Palette::automatic: break;
  }
  return "lspcolor";
}

// Whole literals, so the returned view needs no storage of its own; the class names must stay in
// step with PaletteClasses.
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
  // The largest 64-bit number has 20 digits, and to_chars adds no terminator.
  char digits[20];
  const std::string_view written(digits, static_cast<std::size_t>(
                                             std::to_chars(digits, digits + sizeof digits, number).ptr - digits));
  // The number goes before every part but the first. With prefix "a-" and number 7, the id is a-L7
  // and the link target #a-L7, while data-line and the label get a plain 7.
  for (std::size_t gap = 0; gap < kLineStart.size(); ++gap) {
    if (gap > 0) out.append(written);
    out.append(kLineStart[gap]);
    if (gap < kPrefixedGaps) {
      out.append(idPrefix);
      out.append(kIdLetter);
    }
  }
}

bool WriteClassBlock(std::string_view text, const Options& options, Output& output) {
  // The renderer is made inside the callback, so its line numbers begin at 1 for this block.
  return WithReading(options, [&](auto& reading) {
    ClassLines renderer{output, options};
    return RenderLines(text, reading, renderer);
  });
}

bool ClassLines::WritePrologue(std::string_view name, std::string_view background, std::string_view charset,
                               const Options& options, NameForm names, Output& output) {
  return WriteClassPrologue(name, background, charset, options.palette, names, output);
}

bool ClassLines::WriteEpilogue(Output& output) { return WriteClassEpilogue(output); }

std::uint64_t ClassLines::SizeBound(std::string_view bytes, const std::string_view* sourceFile,
                                    std::string_view background, std::string_view declared, const Options& options,
                                    bool) {
  const std::uint64_t block = ClassBlockSizeBound(bytes, options.syntax, options.idPrefix);
  return sourceFile == nullptr ? block : block + ClassFrameSizeBound(*sourceFile, background, declared);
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
  // A last line without a line feed counts too, so empty text still has one line.
  const std::uint64_t lines = 1 + CountLineFeeds(text);
  // Classic has the longest opening tags, which makes the bound hold for the other palettes.
  const std::uint64_t block = BlockStartFor(Palette::classic).size() + kBlockEnd.size() + 1;
  return mostPerByte * text.size() + mostPerLine * lines + block;
}

}  // namespace lspcolor
