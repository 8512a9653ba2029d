// A whole page: the frame around the highlighted source lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/byte_buffer.h"
#include "driver/output.h"
#include "driver/source_text.h"
#include "highlight/keywords.h"

namespace lspcolor {

/// What a page holds beyond the default page, for publishing: with both at
/// their defaults it is the page that the command writes without settings.
struct PageOptions {
  std::string_view charset;  // empty (no declaration), kCharsetAuto or a label (IsCharsetLabel)
  KeywordCase keywordCase = KeywordCase::exact;
};

/// Writes the prologue (declaring `charset` when it is not empty), one
/// highlighted line per line of `source` (all through one highlighter
/// state), and the epilogue to `output`. False when a write failed
/// (`output.error` says why); nothing is written after that.
bool WritePage(std::string_view sourceFile, std::string_view background, std::string_view charset,
               SourceText& source, const KeywordTable& keywords, Output& output);

/// Writes only the highlighted lines of `source`, as they stand between the
/// prologue and the epilogue of its page. False when a write failed.
bool WritePageLines(SourceText& source, const KeywordTable& keywords, Output& output);

/// The whole conversion in memory: the page of `text` (up to its first NUL)
/// that a run on a file of those bytes named `sourceFile` writes, with the
/// settings `options`, "\n" line ends, appended to `page`. False when memory
/// for it ran out.
bool PageInMemory(std::string_view text, std::string_view sourceFile, std::string_view background,
                  const PageOptions& options, ByteBuffer& page);

/// The same for the highlighted lines alone.
bool LinesInMemory(std::string_view text, const PageOptions& options, ByteBuffer& lines);

/// At least the bytes that PageInMemory appends for these arguments (or,
/// with `sourceFile` null, LinesInMemory): the frame with every byte of the
/// names at its longest entity, and LinesSizeBound of the text up to its
/// first NUL.
std::uint64_t PageSizeBound(std::string_view text, const std::string_view* sourceFile, std::string_view background,
                            const PageOptions& options);

}  // namespace lspcolor
