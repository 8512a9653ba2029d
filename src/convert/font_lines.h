// The FONT page's lines as a renderer of the line loop (line_loop.h): each
// line's markup in the current output line, handed on in blocks when it
// grows past one, and its line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/line_loop.h"
#include "text/options.h"
#include "text/output.h"
#include "convert/page_frame.h"
#include "highlight/markup_sink.h"
#include "highlight/size_bounds.h"
#include "renderers/token_markup.h"

namespace lspcolor {

struct FontLines {
  static constexpr Markup kMarkup = Markup::font;
  // A line whose markup outgrows a block goes out in several writes, each
  // but the last at most a block (so that a pipe, which holds one block,
  // takes such a write whole); any other line in one.
  static constexpr std::size_t kPartEnough = kOutputBlockSize - kMostPastEnough;

  Output& output;
  const Options& options;

  MarkupSink Target(ClassicEvents, std::string_view) { return {output.line}; }
  TokenMarkupWriter Target(KindEvents, std::string_view bytes) {
    return {output, Markup::font, bytes.data() + bytes.size()};
  }

  bool Begin() { return true; }
  void StartLine() {}
  template <typename Target>
  bool HandOnPart(Target&) {
    return WriteLinePart(output);
  }
  bool EndLine(MarkupSink&, LineEnd) { return lspcolor::EndLine(output); }
  bool EndLine(TokenMarkupWriter& writer, LineEnd) {
    writer.FinishLine();
    return lspcolor::EndLine(output);
  }
  template <typename Target>
  bool Finish(Target&) {
    return true;
  }

  /// The page's frame around the lines.
  static bool WritePrologue(std::string_view name, std::string_view background, std::string_view charset,
                            const Options& options, NameForm names, Output& output);
  static bool WriteEpilogue(Output& output);

  /// At least the bytes of the lines of `bytes` (a whole source text),
  /// with each byte counted at its most when `eachByte`, and of the frame
  /// when `sourceFile` is set (with `declared` as the charset).
  static std::uint64_t SizeBound(std::string_view bytes, const std::string_view* sourceFile,
                                 std::string_view background, std::string_view declared, const Options& options,
                                 bool eachByte);
};

}  // namespace lspcolor
