// The buffer that holds a source's bytes.
#pragma once

#include <cstddef>
#include <cstdlib>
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

}  // namespace lspcolor
