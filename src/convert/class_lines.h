// The class markup of the lines: the block <pre class="lspcolor"><code>
// with a span per token kind (class_sink.h), for the stylesheet
// (style/lspcolor.css) to colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/line_loop.h"
#include "text/options.h"
#include "text/output.h"
#include "convert/page_frame.h"
#include "highlight/class_markup.h"
#include "highlight/class_sink.h"
#include "highlight/size_bounds.h"
#include "renderers/token_markup.h"

namespace lspcolor {

/// The classes of the block for `palette`: lspcolor, and lsp-light,
/// lsp-dark or lsp-classic for a fixed one.
std::string_view PaletteClasses(Palette palette);

/// The pre's and code's start tags: `<pre class="lspcolor"><code>`, with
/// lsp-light, lsp-dark or lsp-classic after lspcolor for a fixed palette.
std::string_view BlockStartFor(Palette palette);

/// The block's end tags.
inline constexpr std::string_view kBlockEnd = "</code></pre>";

/// Appends the start of line `number` with line numbers on: its span, with
/// the anchor "<idPrefix>L<number>", and the number's link to itself.
void AppendLineStart(std::string& out, std::string_view idPrefix, std::uint64_t number);

/// The start of each numbered line in turn, kept as the last one's bytes
/// and counted on in place: an empty line is all line start, which then
/// costs one copy and the change of its number's last digits.
struct LineStarts {
  std::string_view idPrefix;
  std::uint64_t number = 0;
  std::uint64_t nextLength = 1;     // the first number with one digit more
  std::string bytes;                // the start of line `number`
  std::array<std::size_t, 4> ends;  // where each copy of the number ends in it
};

/// Makes `starts` that of the next line.
void Advance(LineStarts& starts);

/// The class markup's block as a renderer of the line loop (line_loop.h):
/// the start tags on the first line, each line (in its own span, with
/// `options.lineNumbers`) with no span open across its end, and the end
/// tags on a line of their own.
struct ClassLines {
  static constexpr Markup kMarkup = Markup::classes;
  // A line whose markup outgrows a block goes out in several writes, as the
  // page's lines do.
  static constexpr std::size_t kPartEnough = kOutputBlockSize - kMostPastEnough;

  Output& output;
  const Options& options;
  LineStarts starts{};

  ClassSink Target(ClassicEvents, std::string_view) { return ClassSinkFor(output.line); }
  TokenMarkupWriter Target(KindEvents, std::string_view bytes) {
    return {output, Markup::classes, bytes.data() + bytes.size()};
  }

  bool Begin() {
    starts.idPrefix = options.idPrefix;
    output.line.append(BlockStartFor(options.palette));
    return true;
  }
  void StartLine() {
    if (!options.lineNumbers) return;
    Advance(starts);
    output.line.append(starts.bytes);
  }
  template <typename Target>
  bool HandOnPart(Target&) {
    return WriteLinePart(output);
  }
  bool EndLine(ClassSink& sink, LineEnd) {
    sink.EndLine();
    return EndNumberedLine();
  }
  bool EndLine(TokenMarkupWriter& writer, LineEnd) {
    writer.FinishLine();
    return output.error == 0 && EndNumberedLine();
  }
  template <typename Target>
  bool Finish(Target&) {
    return WriteLine(output, kBlockEnd);
  }

  /// The page's frame around the block.
  static bool WritePrologue(std::string_view name, std::string_view background, std::string_view charset,
                            const Options& options, NameForm names, Output& output);
  static bool WriteEpilogue(Output& output);

  /// At least the bytes of the block of `bytes` (a whole source text), and
  /// of the frame when `sourceFile` is set (with `declared` as the
  /// charset), whatever `eachByte`.
  static std::uint64_t SizeBound(std::string_view bytes, const std::string_view* sourceFile,
                                 std::string_view background, std::string_view declared, const Options& options,
                                 bool eachByte);

 private:
  bool EndNumberedLine() {
    if (options.lineNumbers) output.line.append(kSpanClose);
    return lspcolor::EndLine(output);
  }
};

/// Writes the block of `text` (as MakeSourceText cuts it) to `output`: the
/// start tags on the first line, one page line per source line, each token
/// (as ForEachToken gives them) escaped in its kind's span, none open
/// across a line end, with `options.lineNumbers` each line in its own span,
/// and the end tags on a line of their own. A line whose markup outgrows a
/// block goes out in blocks. False when a write failed (`output.error`
/// says why).
bool WriteClassBlock(std::string_view text, const Options& options, Output& output);

/// At least the bytes WriteClassBlock writes for `text` (a whole text,
/// without NUL) in the reading `syntax` with `idPrefix`, whatever the
/// other options.
std::uint64_t ClassBlockSizeBound(std::string_view text, Syntax syntax, std::string_view idPrefix);

}  // namespace lspcolor
