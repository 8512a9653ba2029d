#include "convert/page.h"

#include <type_traits>

#include "text/charset.h"
#include "convert/line_loop.h"
#include "convert/page_frame.h"
#include "convert/renderer_table.h"
#include "text/source_text.h"

namespace lspcolor {
namespace {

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

// The lines of `text` in the renderer `R`, in the reading the options
// name, between `before` and `after` (each `(output)`, false when a write
// failed); the reading is made before `before` runs.
template <typename R, typename Before, typename After>
bool WriteRendered(const FileText& text, const Options& options, Output& output, Before&& before,
                   After&& after) {
  return WithReading(options, [&](auto& reading) {
    R renderer{output, options};
    return before(output) && RenderLines(text.bytes, reading, renderer) && after(output);
  });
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
  return PageRenderers::With(options.markup, [&]<typename R>(std::type_identity<R>) {
    return WriteRendered<R>(
        text, options, output,
        [&](Output& out) { return R::WritePrologue(name, background, charset, options, names, out); },
        [](Output& out) { return R::WriteEpilogue(out); });
  });
}

bool WritePageLines(const Options& options, const FileText& text, Output& output) {
  return PageRenderers::With(options.markup, [&]<typename R>(std::type_identity<R>) {
    return WriteRendered<R>(text, options, output, [](Output&) { return true; }, [](Output&) { return true; });
  });
}

bool PageInMemory(const FileText& text, std::string_view sourceFile, std::string_view background,
                  const Options& options, ByteBuffer& page) {
  return ConvertInMemory(text, &sourceFile, background, options, page);
}

bool LinesInMemory(const FileText& text, const Options& options, ByteBuffer& lines) {
  return ConvertInMemory(text, nullptr, {}, options, lines);
}

namespace {

// PageSizeBound, with each byte of the text read or counted at its most.
std::uint64_t SizeBound(const FileText& text, const std::string_view* sourceFile, std::string_view background,
                        const Options& options, bool eachByte) {
  const std::string_view bytes = MakeSourceText(text.bytes).bytes;
  // For kCharsetAuto the longest declaration, "utf-8", is counted; the
  // names at their longest (a reference, at most 10 bytes for 4, is shorter
  // than an entity a byte); a label needs no entity.
  const std::string_view declared =
      IsCharsetAuto(CharsetSetting(options)) || text.fromUtf16 ? std::string_view("utf-8") : options.charset;
  return PageRenderers::With(options.markup, [&]<typename R>(std::type_identity<R>) {
    return R::SizeBound(bytes, sourceFile, background, declared, options, eachByte);
  });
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
