// POSIX side of the platform interface. The exclusive hold is a
// non-blocking flock: advisory, so it keeps out other holders (a second
// lspcolor, flock(1), editors that lock), not plain readers.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "command/platform.h"
#include "command/io_loops.h"

namespace lspcolor::platform {
namespace {

// ENOENT covers both a missing file and a missing folder on the way to it;
// only the second is a bad path.
bool ParentFolderExists(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return true;
  const std::string parent(slash == 0 ? std::string_view("/") : path.substr(0, slash));
  struct stat info {};
  return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FailureCause CauseOfOpenError(int error, std::string_view path) {
  switch (error) {
    case ENOENT:
      if (path.empty() || !ParentFolderExists(path)) return FailureCause::badPath;
      return FailureCause::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return FailureCause::badPath;
    case EMFILE:
    case ENFILE:
      return FailureCause::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return FailureCause::accessDenied;
    case EIO:
    case ENXIO:
      return FailureCause::hardIO;
    case EWOULDBLOCK:
      return FailureCause::sharingViolation;
    default:
      return FailureCause::generic;
  }
}

OpenResult Refuse(int fd, FailureCause cause, bool folder = false) {
  ::close(fd);
  return {SourceFile{}, cause, folder};
}

// Keeps the source off descriptors 0-2: with standard output closed, the
// open would otherwise land on 1 and page writes would go to the source.
int MoveAboveStandardStreams(int fd) {
  if (fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

// A launcher may hand over a non-blocking pipe: a write that would block
// waits for room and goes on.
int WriteAll(int fd, std::string_view bytes) {
  auto write = [fd](const char* from, std::size_t size, int& error) -> std::size_t {
    const ssize_t wrote = ::write(fd, from, std::min<std::size_t>(size, SSIZE_MAX));
    if (wrote >= 0) return static_cast<std::size_t>(wrote);
    error = errno;
    return 0;
  };
  auto waitWritable = [fd]() -> int {
    struct pollfd output {fd, POLLOUT, 0};
    while (::poll(&output, 1, -1) < 0) {
      if (errno != EINTR) return errno;
    }
    return 0;  // room, or an error condition that the next write reports
  };
  return WriteAllWith(bytes, write, waitWritable);
}

// A large text is faulted in 2 MiB at a time where the system allows it
// (Linux's transparent huge pages): a tenth of the time of 4 KiB faults.
void AskForHugePages([[maybe_unused]] const ByteBuffer& buffer) {
#if defined(MADV_HUGEPAGE)
  constexpr std::size_t kHugePage = 2u << 20;
  if (buffer.capacity < 2 * kHugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(buffer.data.get());
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + buffer.capacity) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // only advice
#endif
}

}  // namespace

Arguments ReadArguments(int argc, char* argv[]) {
  Arguments arguments;
  arguments.count = argc;
  arguments.shown = argv;
  arguments.opened = argv;
  return arguments;
}

OpenResult OpenExclusive(const char* path) {
  // O_NONBLOCK so that a device waiting for carrier cannot stall the open;
  // reads block again below. A FIFO is read like a pipe, as cat reads it:
  // the open waits for its writer (a non-blocking one could see end of file
  // before a writer that is already on its way).
  struct stat named {};
  const bool fifo = ::stat(path, &named) == 0 && S_ISFIFO(named.st_mode);
  int fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | (fifo ? 0 : O_NONBLOCK));
  if (fd < 0) return {SourceFile{}, CauseOfOpenError(errno, path), errno == EISDIR};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return Refuse(fd, CauseOfOpenError(errno, path));
  if (S_ISDIR(info.st_mode)) return Refuse(fd, FailureCause::accessDenied, true);

  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Refuse(fd, CauseOfOpenError(errno, path));
  }

  // Held elsewhere: refuse. A file system that cannot lock at all (ENOLCK,
  // EOPNOTSUPP, EINVAL) does not stop the conversion.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return Refuse(fd, FailureCause::sharingViolation);
  }

  fd = MoveAboveStandardStreams(fd);
  if (fd < 0) return {SourceFile{}, CauseOfOpenError(errno, path)};
  return {SourceFile{fd}, FailureCause::none};
}

int ReadText(SourceFile file, ByteBuffer& text) {
  const int fd = static_cast<int>(file.handle);
  std::uint64_t hint = 0;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    hint = static_cast<std::uint64_t>(info.st_size);
  }
  auto read = [fd](char* into, std::size_t room, int& error) -> std::size_t {
    const ssize_t got = ::read(fd, into, room);
    if (got >= 0) return static_cast<std::size_t>(got);
    error = errno;
    return 0;
  };
  return ReadTextWith(hint, text, read, AskForHugePages);
}

void CloseSource(SourceFile file) {
  if (file.handle >= 0) ::close(static_cast<int>(file.handle));
}

int WriteStandardOutput(std::string_view bytes) { return WriteAll(STDOUT_FILENO, bytes); }

int CloseStandardOutput() { return ::close(STDOUT_FILENO) == 0 ? 0 : errno; }

void WriteStandardError(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

const char* DescribeError(int error) { return std::strerror(error); }

void WriteSystemTrace(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  ::openlog("lspcolor", LOG_PID, LOG_USER);
  ::syslog(LOG_USER | LOG_DEBUG, "%.*s", static_cast<int>(line.size()), line.data());
  // Closing at once keeps the log socket from taking a standard descriptor
  // the run still writes to.
  ::closelog();
}

void AppendWithoutWaiting(const char* path, std::string_view bytes) {
  // O_NONBLOCK: a FIFO without a reader fails the open at once (ENXIO)
  // instead of waiting for one, and a full pipe or a slow device refuses
  // the write instead of holding it.
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
}

}  // namespace lspcolor::platform
