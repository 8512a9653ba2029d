// Windows side of the platform interface. The exclusive hold is the share
// mode 0 of CreateFile: while the run holds the file, every other opener,
// reader or writer, gets a sharing violation.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "driver/platform.h"
#include "driver/io_loops.h"

namespace lspcolor::platform {
namespace {

FailureCause CauseOfOpenError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return FailureCause::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return FailureCause::badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FailureCause::tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return FailureCause::accessDenied;
    case ERROR_INVALID_HANDLE:
      return FailureCause::invalidFile;
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return FailureCause::hardIO;
    case ERROR_SHARING_VIOLATION:
      return FailureCause::sharingViolation;
    case ERROR_LOCK_VIOLATION:
      return FailureCause::lockViolation;
    default:
      return FailureCause::generic;
  }
}

// Text mode turns each line feed into CR LF, the line end of the home
// platform, also when the output is redirected to a file or a pipe.
int WriteAll(int fd, std::string_view bytes) {
  _setmode(fd, _O_TEXT);
  auto write = [fd](const char* from, std::size_t size, int& error) -> std::size_t {
    const int wrote = _write(fd, from, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    if (wrote >= 0) return static_cast<std::size_t>(wrote);
    error = errno;
    return 0;
  };
  // A pipe in no-wait mode: give the reader a moment, then go on.
  auto waitWritable = []() -> int {
    ::Sleep(1);
    return 0;
  };
  return WriteAllWith(bytes, write, waitWritable);
}

}  // namespace

OpenResult OpenExclusive(const char* path) {
  HANDLE handle = ::CreateFileA(path, GENERIC_READ, 0 /* no sharing */, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {SourceFile{}, CauseOfOpenError(::GetLastError())};
  // A CRT descriptor over the handle, so reads report errno like writes do.
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    return {SourceFile{}, FailureCause::tooManyOpenFiles};
  }
  return {SourceFile{fd}, FailureCause::none};
}

int ReadText(SourceFile file, ByteBuffer& text) {
  const int fd = static_cast<int>(file.handle);
  std::uint64_t hint = 0;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  LARGE_INTEGER size{};
  if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) && size.QuadPart > 0) {
    hint = static_cast<std::uint64_t>(size.QuadPart);
  }
  return ReadTextWith(hint, text, [fd](char* into, std::size_t room, int& error) -> std::size_t {
    const int got = _read(fd, into, static_cast<unsigned>(std::min<std::size_t>(room, 1u << 30)));
    if (got >= 0) return static_cast<std::size_t>(got);  // 0 also for a pipe whose writer has closed
    error = errno;
    return 0;
  });
}

void CloseSource(SourceFile file) {
  if (file.handle >= 0) _close(static_cast<int>(file.handle));
}

int WriteStandardOutput(std::string_view bytes) { return WriteAll(1, bytes); }

int CloseStandardOutput() { return _close(1) == 0 ? 0 : errno; }

void WriteStandardError(std::string_view bytes) { WriteAll(2, bytes); }

const char* DescribeError(int error) { return std::strerror(error); }

void WriteSystemTrace(std::string_view line) {
  std::string text(line);  // OutputDebugStringA wants a terminated string
  ::OutputDebugStringA(text.c_str());
}

void AppendWithoutWaiting(const char* path, std::string_view bytes) {
  // Overlapped, so that a named pipe nobody reads or a device that is not
  // ready cannot hold the write: what is not done at once is cancelled.
  HANDLE file = ::CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  OVERLAPPED at{};
  at.Offset = at.OffsetHigh = 0xFFFFFFFF;  // at the end of the file
  at.hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (at.hEvent != nullptr) {
    DWORD wrote = 0;
    if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, &at) &&
        ::GetLastError() == ERROR_IO_PENDING && !::GetOverlappedResult(file, &at, &wrote, FALSE)) {
      ::CancelIo(file);
      ::GetOverlappedResult(file, &at, &wrote, TRUE);  // the cancelled write lets go of `at`
    }
    ::CloseHandle(at.hEvent);
  }
  ::CloseHandle(file);
}

}  // namespace lspcolor::platform
