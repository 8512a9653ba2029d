// A file's bytes as the text its page shows: a text that starts with a
// UTF-16 byte-order mark is UTF-16 and becomes UTF-8; any other bytes are
// the text as they are (8-bit or UTF-8, nothing converted).
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>

#include "text/byte_buffer.h"

namespace lspcolor {

/// The text a page is made of. Bytes that are not UTF-16 convert to it
/// unchanged, so a caller with such bytes just passes them.
struct FileText {
  // Implicit: any bytes but UTF-16 are their own text (a string, a view...).
  template <typename Bytes>
    requires std::convertible_to<const Bytes&, std::string_view>
  FileText(const Bytes& text) : bytes(text) {}
  FileText(std::string_view text, bool utf16) : bytes(text), fromUtf16(utf16) {}

  std::string_view bytes;  // which MakeSourceText cuts (first NUL, final end-of-file mark)
  bool fromUtf16 = false;  // the UTF-8 of a UTF-16 file: its page declares utf-8, whatever the setting
};

/// True when `bytes` start with a UTF-16 byte-order mark: FF FE
/// (little-endian) or FE FF (big-endian), as Notepad's "Unicode" writes.
bool StartsAsUtf16(std::string_view bytes);

/// Where the text of a file's bytes ends, searched from `from` (the bytes
/// before it were searched already): at the first NUL byte, or for UTF-16
/// at its first U+0000 (two NUL bytes at an even offset after the mark);
/// bytes.size() when there is none. What comes after is never read.
std::size_t TextEnd(std::string_view bytes, std::size_t from = 0);

/// Why a file's bytes are no text.
enum class TextProblem {
  none,
  oddUtf16,         // UTF-16 with an odd number of bytes before its end
  loneSurrogate,    // UTF-16 with a surrogate that has no pair
  outOfMemory,      // no memory for the UTF-8 it becomes
};

/// What the page and the messages say of a problem: "starts with a UTF-16
/// byte-order mark but has an odd number of bytes", and so on; empty for
/// none.
std::string_view DescribeTextProblem(TextProblem problem);

/// Why the text of a file's `bytes` can't be had, short of memory:
/// TextProblem::none, oddUtf16 or loneSurrogate. Allocates nothing.
TextProblem FileTextProblem(std::string_view bytes);

/// The text of a file's `bytes` into `text`: UTF-16 (StartsAsUtf16) up to
/// TextEnd, without its mark, as UTF-8 into `converted`, which `text` then
/// points into; any other bytes as they are. TextProblem::none, or why
/// there is no text (`text` then unchanged). Allocates only for UTF-16,
/// and never throws.
TextProblem DecodeFileText(std::string_view bytes, ByteBuffer& converted, FileText& text);

}  // namespace lspcolor
