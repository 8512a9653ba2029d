// The read and write loops that both platform files share: each supplies
// only its one system call, so short transfers, interruptions and a full
// non-blocking output are handled once.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "text/byte_buffer.h"
#include "text/file_text.h"

namespace lspcolor::platform {

/// The most one read asks for: after the read that finds where the text
/// ends (TextEnd: its first NUL, for UTF-16 its first U+0000), no more is
/// read, so a huge tail behind a short text is never touched.
inline constexpr std::size_t kReadSize = 256 * 1024;

/// Fills `buffer` with what `read` gives, up to where the text ends
/// (TextEnd) or the end, whichever comes first.
/// `sizeHint` (0 when unknown) is the size the source reports. One byte more
/// is asked for at once, untouched until read into, so a correct size
/// finishes without growing; when that much can't be had (a sparse file far
/// larger than its text) the buffer grows as bytes come in.
/// `read(into, room, error)` returns the bytes it put at `into` (at most
/// `room`); 0 with `error` left 0 is the end. EINTR is retried.
/// `allocated(buffer)` is told of every new block, before any read fills
/// it. Returns 0 or the read's error, with the buffer emptied. Throws
/// std::bad_alloc when the text does not fit in memory.
template <class Read, class Allocated>
int ReadTextWith(std::uint64_t sizeHint, ByteBuffer& buffer, Read read, Allocated allocated) {
  buffer.size = 0;
  const bool hinted =
      sizeHint > 0 && sizeHint < SIZE_MAX && Reserve(buffer, static_cast<std::size_t>(sizeHint) + 1);
  if (!hinted && !Reserve(buffer, kReadSize)) throw std::bad_alloc();
  allocated(buffer);
  for (;;) {
    if (buffer.size == buffer.capacity) {
      if (!Reserve(buffer, buffer.capacity <= SIZE_MAX / 2 ? buffer.capacity * 2 : SIZE_MAX)) {
        throw std::bad_alloc();
      }
      allocated(buffer);
    }
    char* into = buffer.data.get() + buffer.size;
    int error = 0;
    const std::size_t got = read(into, std::min(kReadSize, buffer.capacity - buffer.size), error);
    if (error == EINTR) continue;
    if (error != 0) {
      buffer.size = 0;
      return error;
    }
    if (got == 0) return 0;
    const std::size_t searched = buffer.size;
    buffer.size += got;
    const std::size_t end = TextEnd(buffer.view(), searched);
    if (end < buffer.size) {
      buffer.size = end;
      return 0;
    }
  }
}

template <class Read>
int ReadTextWith(std::uint64_t sizeHint, ByteBuffer& buffer, Read read) {
  return ReadTextWith(sizeHint, buffer, read, [](const ByteBuffer&) {});
}

/// Writes all of `bytes` through `write(from, size, error)`, which returns
/// the bytes it wrote; a short write goes on with the rest. EINTR is
/// retried. EAGAIN (a non-blocking output that is full) calls
/// `waitWritable()`, which returns 0 once the output may take more, or an
/// error. Returns 0 or the first error that is not one of these.
template <class Write, class Wait>
int WriteAllWith(std::string_view bytes, Write write, Wait waitWritable) {
  while (!bytes.empty()) {
    int error = 0;
    const std::size_t wrote = write(bytes.data(), bytes.size(), error);
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      if (int waitError = waitWritable()) return waitError;
      continue;
    }
    if (error != 0) return error;
    if (wrote == 0) return EIO;  // neither progress nor a reason: never spin
    bytes.remove_prefix(std::min(wrote, bytes.size()));
  }
  return 0;
}

}  // namespace lspcolor::platform
