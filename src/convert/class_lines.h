// The class markup of the lines: the block <pre class="lspcolor"><code>
// with a span per token kind (class_sink.h), for the stylesheet
// (style/lspcolor.css) to colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/options.h"
#include "text/output.h"
#include "highlight/class_markup.h"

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
