// Preloaded under the real program (LD_PRELOAD) to make the system report
// faults that a test machine cannot produce on demand. Each is switched on
// by its own environment variable; without them every call goes through.
//   LSPCOLOR_FAULT_CLOSE_STDOUT  close(1) closes, then fails with EIO, as NFS
//                                does for a write it lost
//   LSPCOLOR_FAULT_FLOCK         flock fails with ENOLCK (no locks here)
//   LSPCOLOR_FAULT_CHOPPY_IO     reads and writes alternate between EINTR
//                                and transfers of at most 7 bytes
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

namespace {

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool Enabled(const char* name) { return ::getenv(name) != nullptr; }

// True on every other call: that call is interrupted before it starts.
bool Interrupt() {
  static thread_local bool interrupt = false;
  interrupt = !interrupt;
  return interrupt;
}

}  // namespace

extern "C" {

int close(int fd) {
  static auto next = Next<int (*)(int)>("close");
  const int result = next(fd);
  if (fd == STDOUT_FILENO && result == 0 && Enabled("LSPCOLOR_FAULT_CLOSE_STDOUT")) {
    errno = EIO;
    return -1;
  }
  return result;
}

int flock(int fd, int operation) {
  static auto next = Next<int (*)(int, int)>("flock");
  if (Enabled("LSPCOLOR_FAULT_FLOCK")) {
    errno = ENOLCK;
    return -1;
  }
  return next(fd, operation);
}

ssize_t read(int fd, void* into, size_t size) {
  static auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (!Enabled("LSPCOLOR_FAULT_CHOPPY_IO")) return next(fd, into, size);
  if (Interrupt()) {
    errno = EINTR;
    return -1;
  }
  return next(fd, into, std::min<size_t>(size, 7));
}

ssize_t write(int fd, const void* from, size_t size) {
  static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (!Enabled("LSPCOLOR_FAULT_CHOPPY_IO") || fd != STDOUT_FILENO) return next(fd, from, size);
  if (Interrupt()) {
    errno = EINTR;
    return -1;
  }
  return next(fd, from, std::min<size_t>(size, 7));
}

}  // extern "C"
