// Markup built in a local block and handed to the output in one append: a
// fragment then costs one copy of a fixed size (its whole array; what lies
// past its end is overwritten by what follows) instead of a string append.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "highlight/entities.h"
#include "highlight/palette.h"

namespace lspcolor {

/// The block, with room for one whole fragment past kRoom.
struct MarkupChunk {
  static constexpr std::size_t kRoom = 4 * 1024;
  std::array<char, kRoom + Fragment::kCapacity> bytes;
  std::size_t used = 0;
};

/// Appends what `chunk` holds to `out` and empties it.
[[gnu::noinline]] inline void Flush(MarkupChunk& chunk, std::string& out) {
  out.append(chunk.bytes.data(), chunk.used);
  chunk.used = 0;
}

/// Adds `fragment`, flushing first when the chunk is past its room.
[[gnu::always_inline]] inline void Put(MarkupChunk& chunk, const Fragment& fragment, std::string& out) {
  if (chunk.used > MarkupChunk::kRoom) Flush(chunk, out);
  std::memcpy(chunk.bytes.data() + chunk.used, fragment.bytes.data(), Fragment::kCapacity);
  chunk.used += fragment.size;
}

/// Adds any `text`; one longer than the whole chunk goes to `out` directly.
inline void Put(MarkupChunk& chunk, std::string_view text, std::string& out) {
  if (text.size() > chunk.bytes.size() - chunk.used) {
    Flush(chunk, out);
    if (text.size() > chunk.bytes.size()) {
      out.append(text);
      return;
    }
  }
  std::memcpy(chunk.bytes.data() + chunk.used, text.data(), text.size());
  chunk.used += text.size();
}

/// Adds `text`, a part of `line`: copied as a fixed 16 bytes when it is
/// that short and the line goes on that far (what lies past its end is
/// overwritten by what follows, as with fragments), so that the blanks and
/// names most of code is made of need no call to memcpy. Inline, since it
/// runs for nearly every token; the rare cases go through Put.
[[gnu::always_inline]] inline void PutFromLine(MarkupChunk& chunk, std::string_view text, std::string_view line,
                                               std::string& out) {
  constexpr std::size_t kShort = 16;
  if (text.size() <= kShort && chunk.used <= MarkupChunk::kRoom) {
    char* const to = chunk.bytes.data() + chunk.used;
    const char* const from = text.data();
    const std::size_t n = text.size();
    if (static_cast<std::size_t>(line.data() + line.size() - from) >= kShort) {
      std::memcpy(to, from, kShort);
    } else if (n >= 8) {
      // Near the line end: two moves that overlap, reading only the text.
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
    chunk.used += n;
    return;
  }
  Put(chunk, text, out);
}

/// A fast run's output: markup gathered in `chunk` and appended to `out`
/// in blocks; `line` is the line the run reads, which short copies may
/// read past their end. The chunk lives apart, so that this small value
/// stays in registers: the bytes stored in the chunk could otherwise be
/// what it holds, for all the compiler knows, and it would be read again
/// after each.
struct ChunkOut {
  std::string& out;
  std::string_view line;
  MarkupChunk& chunk;

  std::size_t Size() const { return out.size() + chunk.used; }
  void Put(const Fragment& fragment) { lspcolor::Put(chunk, fragment, out); }
  [[gnu::always_inline]] void Text(std::string_view text) { PutFromLine(chunk, text, line, out); }
  void Byte(char c) {
    if (chunk.used > MarkupChunk::kRoom) lspcolor::Flush(chunk, out);
    chunk.bytes[chunk.used++] = c;
  }
  // Long: goes past the chunk, straight to `out`.
  void Escaped(std::string_view text) {
    lspcolor::Flush(chunk, out);
    AppendEscaped(out, text);
  }
  void Flush() { lspcolor::Flush(chunk, out); }
};

}  // namespace lspcolor
