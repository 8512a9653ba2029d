// A whole page: the frame around the highlighted source lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/byte_buffer.h"
#include "driver/options.h"
#include "driver/output.h"

namespace lspcolor {

/// The page of `text` (up to its first NUL), the one page writer of the
/// command and the library: the prologue with `name` as title and heading,
/// `background` (when not empty) as the background image and the
/// declaration of DeclaredCharset(options.charset, text); one highlighted
/// line per line of the text (all through one highlighter state, with the
/// keywords as `options` say); the epilogue; all to `output`. False when a
/// write failed (`output.error` says why); nothing is written after that.
bool WritePage(std::string_view name, std::string_view background, const Options& options, std::string_view text,
               Output& output);

/// Writes only the highlighted lines of `text`, as they stand between the
/// prologue and the epilogue of its page. False when a write failed.
bool WritePageLines(const Options& options, std::string_view text, Output& output);

/// The whole conversion in memory: the page of `text` (up to its first NUL)
/// that a run on a file of those bytes named `sourceFile` writes, with the
/// settings `options`, "\n" line ends, appended to `page`. False when memory
/// for it ran out.
bool PageInMemory(std::string_view text, std::string_view sourceFile, std::string_view background,
                  const Options& options, ByteBuffer& page);

/// The same for the highlighted lines alone.
bool LinesInMemory(std::string_view text, const Options& options, ByteBuffer& lines);

/// At least the bytes that PageInMemory appends for these arguments (or,
/// with `sourceFile` null, LinesInMemory): the frame with every byte of the
/// names at its longest entity, and LinesSizeBound of the text up to its
/// first NUL.
std::uint64_t PageSizeBound(std::string_view text, const std::string_view* sourceFile, std::string_view background,
                            const Options& options);

}  // namespace lspcolor
