// A whole page: the frame around the highlighted source lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/byte_buffer.h"
#include "text/file_text.h"
#include "text/options.h"
#include "text/output.h"

namespace lspcolor {

/// The character set the page of `text` declares: utf-8 for the UTF-8 of a
/// UTF-16 file, whatever the setting (the page is in the set it was
/// converted to); else DeclaredCharset(options.charset, text), where class
/// markup without a charset setting counts as kCharsetAuto.
std::string_view PageCharset(const Options& options, const FileText& text);

/// True when the page of `text` writes its name and background as letters
/// rather than as the bytes given: with a charset setting (a label or
/// auto), in class markup (auto unless set), or for the UTF-8 of a UTF-16 file. A front end whose names come
/// in two forms (Windows' ANSI and wide command lines) then gives the UTF-8
/// one. Without a setting the page keeps the bytes as given.
bool WritesNamesAsLetters(const Options& options, const FileText& text);

/// The page of `text` (as MakeSourceText cuts it), the one page writer of
/// the command and the library: the prologue with `name` as title and
/// heading, `background` (when not empty) as the background image and the
/// declaration of PageCharset(options, text); one highlighted line per line
/// of the text (all through one highlighter state, with the keywords as
/// `options` say); the epilogue; all to `output`. Where WritesNamesAsLetters,
/// a name or background that is valid UTF-8 is written as it is on a page
/// that declares UTF-8, and with each letter beyond ASCII as a numeric
/// character reference (&#x6279;) on any other, which reads right whatever
/// set the page declares or the browser detects. False when a write failed
/// (`output.error` says why); nothing is written after that.
bool WritePage(std::string_view name, std::string_view background, const Options& options, const FileText& text,
               Output& output);

/// Writes only the highlighted lines of `text`, as they stand between the
/// prologue and the epilogue of its page. False when a write failed.
bool WritePageLines(const Options& options, const FileText& text, Output& output);

/// The whole conversion in memory: the page of `text` that a run on a file
/// of that text named `sourceFile` writes, with the settings `options`,
/// "\n" line ends, appended to `page`. False when memory for it ran out.
bool PageInMemory(const FileText& text, std::string_view sourceFile, std::string_view background,
                  const Options& options, ByteBuffer& page);

/// The same for the highlighted lines alone.
bool LinesInMemory(const FileText& text, const Options& options, ByteBuffer& lines);

/// At least the bytes that PageInMemory appends for these arguments (or,
/// with `sourceFile` null, LinesInMemory): the frame with every byte of the
/// names at their longest (kLongestNameByte a byte), and LinesSizeBound of the text as
/// MakeSourceText cuts it.
std::uint64_t PageSizeBound(const FileText& text, const std::string_view* sourceFile, std::string_view background,
                            const Options& options);

/// The same bound had without reading each byte of the text (its lines are
/// counted): looser, for a reservation of the memory.
std::uint64_t QuickPageSizeBound(const FileText& text, const std::string_view* sourceFile,
                                 std::string_view background, const Options& options);

}  // namespace lspcolor
