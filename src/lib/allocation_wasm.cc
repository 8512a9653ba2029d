// The module is built without exceptions, where the standard operator new
// returns null when memory runs out and the standard library then writes
// through it, corrupting the module for every later call. Here a failed
// allocation stops the call instead (a trap, which the host sees as an
// exception and answers with a fresh instance). The C interface has all
// its memory before it converts, so this is a last guard, not a path.
#include <cstdlib>
#include <new>

namespace {

void* AllocateOrTrap(std::size_t size) {
  void* block = std::malloc(size > 0 ? size : 1);
  if (block == nullptr) __builtin_trap();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrTrap(size); }
void* operator new[](std::size_t size) { return AllocateOrTrap(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
