// The source text and the cutting of it into lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace lspcolor {

/// The whole text and how far the line loop has got. The bytes belong to
/// whoever read them (the run's buffer, a caller's memory); lines are views
/// into them, so nothing is copied per line.
struct SourceText {
  std::string_view bytes;
  std::size_t next = 0;  // start of the first line not yet cut
};

/// The DOS end-of-file mark (Ctrl-Z), which editors of that age append.
inline constexpr char kEndOfFileMark = '\x1A';

/// The text of a file's bytes: everything up to, not including, the first
/// NUL byte, and of that everything before an end-of-file mark that is
/// followed by nothing but line ends (LF, CR LF) and further marks. A mark
/// anywhere else is a byte of the text. Nothing else is converted.
SourceText MakeSourceText(std::string_view bytes);

/// True while lines are left to cut.
inline bool HasMoreLines(const SourceText& text) { return text.next < text.bytes.size(); }

/// Cuts the next line off the text. A line ends at a line feed, and a
/// carriage return right before that line feed is dropped with it; any other
/// carriage return is part of the line. Bytes after the last line feed form
/// the last line. Only call while HasMoreLines(text).
std::string_view CutNextLine(SourceText& text);

}  // namespace lspcolor
