// The one loop behind the SSE2 searches of a line: sixteen bytes a step,
// and a tail shorter than that tested in the 16 bytes that end with it, so
// that even a short search takes one vector test instead of a byte loop.
#pragma once

#if defined(__SSE2__)

namespace lspcolor::detail {

/// The first byte in [from, end) whose bit is set in `hitsAt(at)`, the hits
/// among the 16 bytes at `at` as bits, or end. The bytes in [readable, from)
/// may be read as well (readable <= from); when fewer than 16 bytes end at
/// `end`, the tail goes to `portable(from, end)`. Nothing outside
/// [readable, end) is read.
template <class HitsAt, class Portable>
inline const char* FindBy16(const char* readable, const char* from, const char* end, HitsAt hitsAt,
                            Portable portable) {
  for (; end - from >= 16; from += 16) {
    if (const unsigned hits = hitsAt(from)) return from + __builtin_ctz(hits);
  }
  if (from == end) return end;
  if (end - readable < 16) return portable(from, end);
  const char* const last = end - 16;
  const unsigned hits = hitsAt(last) >> (from - last);
  return hits != 0 ? from + __builtin_ctz(hits) : end;
}

}  // namespace lspcolor::detail

#endif
