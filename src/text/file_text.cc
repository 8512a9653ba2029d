/*
 * Turns a file's bytes into page text, converting UTF-16 to UTF-8 and passing everything else
 * through as a view. DecodeFileText finds the end of the text, then walks its code points twice:
 * MeasureUtf16 checks them and adds up the exact output size, and a second walk writes into the
 * buffer reserved for it. FileTextProblem runs only the first walk. The result views either the
 * caller's bytes or the conversion buffer, so that storage must outlive it.
 */
#include "text/file_text.h"

#include <cstdint>
#include <cstring>

namespace lspcolor {
namespace {

constexpr std::size_t kMarkSize = 2;

// Needs at least one byte, and tells the order only for bytes that StartsAsUtf16 accepts.
bool BigEndian(std::string_view bytes) { return static_cast<unsigned char>(bytes[0]) == 0xFE; }

std::uint32_t UnitAt(std::string_view bytes, std::size_t at, bool bigEndian) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  const auto second = static_cast<unsigned char>(bytes[at + 1]);
  return bigEndian ? (first << 8 | second) : (second << 8 | first);
}

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Walks the code points of a UTF-16 text from after its mark to `end`,
// handing each to `put`. False at a lone surrogate.
template <typename Put>
bool ForEachCodePoint(std::string_view bytes, std::size_t end, Put put) {
  const bool bigEndian = BigEndian(bytes);
  for (std::size_t at = kMarkSize; at + 1 < end; at += 2) {
    std::uint32_t point = UnitAt(bytes, at, bigEndian);
    if (IsHighSurrogate(point)) {
      // A low surrogate needs the bytes at + 2 and at + 3, so a high one in the last unit has no
      // partner.
      if (at + 3 >= end) return false;
      const std::uint32_t low = UnitAt(bytes, at + 2, bigEndian);
      if (!IsLowSurrogate(low)) return false;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    } else if (IsLowSurrogate(point)) {
      return false;
    }
    put(point);
  }
  return true;
}

std::size_t Utf8Length(std::uint32_t point) { return point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4; }

// The branches must use the same limits as Utf8Length, because nothing here checks for room.
// U+20AC takes the third branch and becomes E2 82 AC.
char* PutUtf8(std::uint32_t point, char* out) {
  if (point < 0x80) {
    *out++ = static_cast<char>(point);
  } else if (point < 0x800) {
    *out++ = static_cast<char>(0xC0 | point >> 6);
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    *out++ = static_cast<char>(0xE0 | point >> 12);
    *out++ = static_cast<char>(0x80 | (point >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | point >> 18);
    *out++ = static_cast<char>(0x80 | (point >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (point >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  }
  return out;
}

}  // namespace

bool StartsAsUtf16(std::string_view bytes) {
  if (bytes.size() < kMarkSize) return false;
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto second = static_cast<unsigned char>(bytes[1]);
  return (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF);
}

std::size_t TextEnd(std::string_view bytes, std::size_t from) {
  if (StartsAsUtf16(bytes)) {
    // Rounds an odd `from` down: after a search that ended at 7, the unit at 6 had only its first
    // byte seen, so it is tested again.
    for (std::size_t at = from < kMarkSize ? kMarkSize : from & ~std::size_t{1}; at + 1 < bytes.size(); at += 2) {
      if (bytes[at] == '\0' && bytes[at + 1] == '\0') return at;
    }
    return bytes.size();
  }
  if (from >= bytes.size()) return bytes.size();
  const void* nul = std::memchr(bytes.data() + from, '\0', bytes.size() - from);
  return nul == nullptr ? bytes.size() : static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data());
}

std::string_view DescribeTextProblem(TextProblem problem) {
  switch (problem) {
    case TextProblem::none:
      return {};
    case TextProblem::oddUtf16:
      return "starts with a UTF-16 byte-order mark but has an odd number of bytes";
    case TextProblem::loneSurrogate:
      return "starts with a UTF-16 byte-order mark but holds a lone surrogate";
    case TextProblem::outOfMemory:
      return "is UTF-16, and there is no memory for its UTF-8";
  }
  return {};
}

namespace {

// The bytes of the UTF-8 that a UTF-16 text becomes, or why it becomes none.
TextProblem MeasureUtf16(std::string_view bytes, std::size_t end, std::size_t& length) {
  // A U+0000 is found at an even offset, so an odd end means there was none and the last unit
  // lacks a byte.
  if (end % 2 != 0) return TextProblem::oddUtf16;
  length = 0;
  if (!ForEachCodePoint(bytes, end, [&length](std::uint32_t point) { length += Utf8Length(point); })) {
    return TextProblem::loneSurrogate;
  }
  return TextProblem::none;
}

}  // namespace

TextProblem FileTextProblem(std::string_view bytes) {
  if (!StartsAsUtf16(bytes)) return TextProblem::none;
  std::size_t length = 0;
  return MeasureUtf16(bytes, TextEnd(bytes), length);
}

TextProblem DecodeFileText(std::string_view bytes, ByteBuffer& converted, FileText& text) {
  if (!StartsAsUtf16(bytes)) {
    text = FileText(bytes);
    return TextProblem::none;
  }
  const std::size_t end = TextEnd(bytes);
  std::size_t length = 0;
  if (const TextProblem problem = MeasureUtf16(bytes, end, length); problem != TextProblem::none) return problem;
  converted.size = 0;
  // For a file of only the mark, length is 0; reserving 1 still gives `converted` a block, so its
  // view is not null.
  if (!Reserve(converted, length > 0 ? length : 1)) return TextProblem::outOfMemory;
  char* out = converted.data.get();
  // The same walk has already succeeded in MeasureUtf16, so its result needs no test.
  ForEachCodePoint(bytes, end, [&out](std::uint32_t point) { out = PutUtf8(point, out); });
  converted.size = length;
  text = FileText(converted.view(), true);
  return TextProblem::none;
}

}  // namespace lspcolor
