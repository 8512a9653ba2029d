// The one loop behind the vector searches of a line: sixteen bytes a step,
// and a tail shorter than that tested in the 16 bytes that end with it, so
// that even a short search takes one vector test instead of a byte loop.
// Vectors are SSE2 on x86 and simd128 in WebAssembly, behind the few
// operations below; LSPCOLOR_SCAN16 says whether there are any.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#define LSPCOLOR_SCAN16 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define LSPCOLOR_SCAN16 1
#endif

#if defined(LSPCOLOR_SCAN16)

namespace lspcolor::detail {

/// Sixteen bytes as one vector.
#if defined(__SSE2__)
using Bytes16 = __m128i;
inline Bytes16 Load16(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
inline Bytes16 Splat16(char c) { return _mm_set1_epi8(c); }
inline Bytes16 Equal16(Bytes16 a, Bytes16 b) { return _mm_cmpeq_epi8(a, b); }
inline Bytes16 SignedLess16(Bytes16 a, Bytes16 b) { return _mm_cmplt_epi8(a, b); }
inline Bytes16 Or16(Bytes16 a, Bytes16 b) { return _mm_or_si128(a, b); }
inline Bytes16 Add16(Bytes16 a, Bytes16 b) { return _mm_add_epi8(a, b); }
inline unsigned Bits16(Bytes16 v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
#else
using Bytes16 = v128_t;
inline Bytes16 Load16(const char* at) { return wasm_v128_load(at); }
inline Bytes16 Splat16(char c) { return wasm_i8x16_splat(c); }
inline Bytes16 Equal16(Bytes16 a, Bytes16 b) { return wasm_i8x16_eq(a, b); }
inline Bytes16 SignedLess16(Bytes16 a, Bytes16 b) { return wasm_i8x16_lt(a, b); }
inline Bytes16 Or16(Bytes16 a, Bytes16 b) { return wasm_v128_or(a, b); }
inline Bytes16 Add16(Bytes16 a, Bytes16 b) { return wasm_i8x16_add(a, b); }
inline unsigned Bits16(Bytes16 v) { return static_cast<unsigned>(wasm_i8x16_bitmask(v)); }
#endif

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
