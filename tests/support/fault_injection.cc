// Preloaded under the real program (LD_PRELOAD) to make the system report
// faults that a test machine cannot produce on demand. Each is switched on
// by its own environment variable; without them every call goes through.
//   LSPCOLOR_FAULT_CLOSE_STDOUT  close(1) closes, then fails with EIO, as NFS
//                                does for a write it lost
//   LSPCOLOR_FAULT_FLOCK         flock fails with ENOLCK (no locks here)
//   LSPCOLOR_FAULT_CHOPPY_IO     reads and writes alternate between EINTR
//                                and transfers of at most 7 bytes
//   LSPCOLOR_FAULT_OPEN_ERRNO=N  open of the path LSPCOLOR_FAULT_OPEN_PATH
//                                fails with errno N (errors no file here
//                                gives on demand, such as ENODEV)
// It also shows what would reach the system log: with
//   LSPCOLOR_RECORD_SYSLOG=PATH  openlog, syslog and closelog append a line
//                                each to PATH instead ("openlog IDENT
//                                OPTION FACILITY", "syslog PRIORITY TEXT",
//                                "closelog")
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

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

// Appends one line to the syslog record; false when not recording.
bool Record(const char* format, ...) {
  const char* path = ::getenv("LSPCOLOR_RECORD_SYSLOG");
  if (path == nullptr) return false;
  char line[4096];
  va_list args;
  va_start(args, format);
  const int length = ::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0 && length > 0) {
    static auto write = Next<ssize_t (*)(int, const void*, size_t)>("write");
    write(fd, line, std::min<size_t>(static_cast<size_t>(length), sizeof line - 1));
  }
  if (fd >= 0) ::close(fd);
  return true;
}

void RecordSyslog(int priority, const char* format, va_list args) {
  char text[2048];
  ::vsnprintf(text, sizeof text, format, args);
  Record("syslog %d %s\n", priority, text);
}

// The errno that opening `path` is to fail with, or 0.
int InjectedOpenError(const char* path) {
  const char* error = ::getenv("LSPCOLOR_FAULT_OPEN_ERRNO");
  const char* target = ::getenv("LSPCOLOR_FAULT_OPEN_PATH");
  if (error == nullptr || target == nullptr || path == nullptr || std::strcmp(path, target) != 0) return 0;
  return std::atoi(error);
}

// open and its other names (the large-file one, and the checked ones of a
// program built with _FORTIFY_SOURCE).
template <class Open>
int OpenOrFail(const char* name, const char* path, int flags, mode_t mode) {
  if (const int error = InjectedOpenError(path)) {
    errno = error;
    return -1;
  }
  return Next<Open>(name)(path, flags, mode);
}

}  // namespace

extern "C" {

void openlog(const char* ident, int option, int facility) {
  static auto next = Next<void (*)(const char*, int, int)>("openlog");
  if (!Record("openlog %s %d %d\n", ident, option, facility)) next(ident, option, facility);
}

void closelog() {
  static auto next = Next<void (*)()>("closelog");
  if (!Record("closelog\n")) next();
}

void syslog(int priority, const char* format, ...) {
  static auto next = Next<void (*)(int, const char*, va_list)>("vsyslog");
  va_list args;
  va_start(args, format);
  if (::getenv("LSPCOLOR_RECORD_SYSLOG") != nullptr) {
    RecordSyslog(priority, format, args);
  } else {
    next(priority, format, args);
  }
  va_end(args);
}

// What syslog becomes in a program built with _FORTIFY_SOURCE.
void __syslog_chk(int priority, int flag, const char* format, ...) {
  static auto next = Next<void (*)(int, int, const char*, va_list)>("__vsyslog_chk");
  va_list args;
  va_start(args, format);
  if (::getenv("LSPCOLOR_RECORD_SYSLOG") != nullptr) {
    RecordSyslog(priority, format, args);
  } else {
    next(priority, flag, format, args);
  }
  va_end(args);
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return OpenOrFail<int (*)(const char*, int, mode_t)>("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return OpenOrFail<int (*)(const char*, int, mode_t)>("open64", path, flags, mode);
}

int __open_2(const char* path, int flags) {
  if (const int error = InjectedOpenError(path)) {
    errno = error;
    return -1;
  }
  return Next<int (*)(const char*, int)>("__open_2")(path, flags);
}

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
