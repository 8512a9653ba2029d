// The buffer that holds a source's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace lspcolor {

/// A block from malloc rather than a std::string: it can be asked for at the
/// size a file reports without being touched (only what the reads fill
/// becomes resident, so a size that lies costs nothing) and it grows in
/// place where the allocator can.
struct ByteBuffer {
  struct Free {
    void operator()(char* block) const { std::free(block); }
  };
  std::unique_ptr<char, Free> data;
  std::size_t size = 0;      // bytes in use
  std::size_t capacity = 0;  // bytes allocated

  std::string_view view() const { return {data.get(), size}; }
};

/// Makes `buffer` hold at least `capacity` bytes, keeping its contents.
/// False when the memory can't be had; the buffer is then unchanged.
inline bool Reserve(ByteBuffer& buffer, std::size_t capacity) {
  if (capacity <= buffer.capacity) return true;
  void* grown = std::realloc(buffer.data.get(), capacity);
  if (grown == nullptr) return false;
  static_cast<void>(buffer.data.release());  // realloc has taken it over
  buffer.data.reset(static_cast<char*>(grown));
  buffer.capacity = capacity;
  return true;
}

/// Appends `bytes`, growing the block to twice its size or more when it is
/// full. False when the memory can't be had; the buffer is then unchanged.
inline bool Append(ByteBuffer& buffer, std::string_view bytes) {
  if (bytes.size() > buffer.capacity - buffer.size) {
    if (bytes.size() > SIZE_MAX - buffer.size) return false;
    const std::size_t needed = buffer.size + bytes.size();
    const std::size_t doubled = buffer.capacity <= SIZE_MAX / 2 ? buffer.capacity * 2 : SIZE_MAX;
    if (!Reserve(buffer, needed > doubled ? needed : doubled) && !Reserve(buffer, needed)) return false;
  }
  if (!bytes.empty()) std::memcpy(buffer.data.get() + buffer.size, bytes.data(), bytes.size());
  buffer.size += bytes.size();
  return true;
}

}  // namespace lspcolor
