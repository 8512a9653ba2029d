// Large blocks written once, front to back (a conversion's result, a token
// array): on Linux such a block (a mapping of its own, past what the C
// library takes from its heap) is asked for in huge pages, where the
// system gives them on request, since a fault for each 4 KiB of it costs
// more than making the markup of a text of short lines does. Only the pages
// written are had either way. Elsewhere it does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/byte_buffer.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lspcolor {

/// Blocks smaller than this are left as they are.
inline constexpr std::size_t kHugePageAdviceFrom = 32 * 1024 * 1024;

/// Advises huge pages for the whole pages of `block` (`size` bytes) when it
/// is large. Only advice: nothing to check.
inline void AdviseWrittenOnce(void* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kPage = 4096;
  if (size < kHugePageAdviceFrom) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t from = (start + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t to = (start + size) & ~(kPage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  static_cast<void>(block);
  static_cast<void>(size);
#endif
}

/// Has `buffer` (empty) take `bound` bytes at once where memory that is
/// never written costs nothing (Linux), so that a result written front to
/// back never moves as it grows, in huge pages where the system gives them.
/// Elsewhere, or when so much can't be had, it does nothing, and the buffer
/// grows as it is written.
inline void ReserveWrittenOnce(ByteBuffer& buffer, std::uint64_t bound) {
#if defined(__linux__)
  if (bound < kHugePageAdviceFrom || bound > SIZE_MAX || !Reserve(buffer, static_cast<std::size_t>(bound))) return;
  AdviseWrittenOnce(buffer.data.get(), buffer.capacity);
#else
  static_cast<void>(buffer);
  static_cast<void>(bound);
#endif
}

}  // namespace lspcolor
