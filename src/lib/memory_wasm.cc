// memchr and memcpy for the module, 16 bytes at a time. The WASI C library
// they would come from is built without SIMD or bulk memory, so its own
// search one word at a time and copy one word at a time; the converter
// searches the whole text for its end and each line for its line feed, and
// copies every line of the result, so those loops were a good part of its
// time.
#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

extern "C" {

void* memchr(const void* bytes, int byte, std::size_t size) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  const auto* const end = at + size;
  const auto wanted = static_cast<unsigned char>(byte);
  const v128_t splat = wasm_i8x16_splat(static_cast<std::int8_t>(wanted));
  // Four blocks at a time while the text is long, then one at a time.
  for (; end - at >= 64; at += 64) {
    const v128_t a = wasm_i8x16_eq(wasm_v128_load(at), splat);
    const v128_t b = wasm_i8x16_eq(wasm_v128_load(at + 16), splat);
    const v128_t c = wasm_i8x16_eq(wasm_v128_load(at + 32), splat);
    const v128_t d = wasm_i8x16_eq(wasm_v128_load(at + 48), splat);
    if (wasm_v128_any_true(wasm_v128_or(wasm_v128_or(a, b), wasm_v128_or(c, d)))) break;
  }
  for (; end - at >= 16; at += 16) {
    const std::uint32_t hits = wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(at), splat));
    if (hits != 0) return const_cast<unsigned char*>(at + __builtin_ctz(hits));
  }
  for (; at < end; ++at) {
    if (*at == wanted) return const_cast<unsigned char*>(at);
  }
  return nullptr;
}

void* memcpy(void* __restrict to, const void* __restrict from, std::size_t size) {
  auto* out = static_cast<unsigned char*>(to);
  const auto* in = static_cast<const unsigned char*>(from);
  // A long copy is one memory.copy (bulk memory); a short one stays in the
  // module, where that instruction would cost more than the copy.
  if (size >= 512) {
    __builtin_memcpy(out, in, size);
    return to;
  }
  for (; size >= 16; size -= 16, in += 16, out += 16) wasm_v128_store(out, wasm_v128_load(in));
  for (; size > 0; --size) *out++ = *in++;
  return to;
}

}  // extern "C"
