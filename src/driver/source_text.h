// The source text in memory and the cutting of it into lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "driver/platform.h"

namespace lspcolor {

/// The whole text, read once, and how far the line loop has got. Lines are
/// views into `bytes`; nothing is copied per line.
struct SourceText {
  std::string bytes;
  std::size_t next = 0;  // start of the first line not yet cut
};

/// The text of a file's bytes: everything up to, not including, the first
/// NUL byte. Nothing else is converted.
SourceText MakeSourceText(std::string bytes);

/// Reads the open file to its end into `text`. Returns 0 or a system error
/// code.
int LoadSourceText(platform::SourceFile file, SourceText& text);

/// True while lines are left to cut.
inline bool HasMoreLines(const SourceText& text) { return text.next < text.bytes.size(); }

/// Cuts the next line off the text. A line ends at a line feed, and a
/// carriage return right before that line feed is dropped with it; any other
/// carriage return is part of the line. Bytes after the last line feed form
/// the last line. Only call while HasMoreLines(text).
std::string_view CutNextLine(SourceText& text);

}  // namespace lspcolor
