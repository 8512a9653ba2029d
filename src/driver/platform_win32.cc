// Windows side of the platform interface. The exclusive hold is the share
// mode 0 of CreateFile: while the run holds the file, every other opener,
// reader or writer, gets a sharing violation.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "driver/platform.h"
#include "driver/read_to_end.h"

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
int WriteAll(int fd, std::string_view bytes, int mode) {
  _setmode(fd, mode);
  while (!bytes.empty()) {
    unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    int wrote = _write(fd, bytes.data(), chunk);
    if (wrote < 0) return errno;
    if (wrote == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

}  // namespace

OpenResult OpenExclusive(const std::string& path) {
  HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, 0 /* no sharing */, nullptr, OPEN_EXISTING,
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

int ReadToEnd(SourceFile file, std::string& bytes) {
  const int fd = static_cast<int>(file.handle);
  std::size_t expected = 0;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  LARGE_INTEGER size{};
  if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) && size.QuadPart > 0) {
    expected = static_cast<std::size_t>(size.QuadPart);
  }
  return ReadToEndWith(expected, bytes, [fd](char* into, std::size_t room, int& error) -> std::size_t {
    int got = _read(fd, into, static_cast<unsigned>(std::min<std::size_t>(room, 1u << 30)));
    if (got < 0) {
      error = errno;
      return 0;
    }
    return static_cast<std::size_t>(got);  // 0 also for a pipe whose writer has closed
  });
}

void CloseSource(SourceFile file) {
  if (file.handle >= 0) _close(static_cast<int>(file.handle));
}

int WriteStandardOutput(std::string_view bytes) { return WriteAll(1, bytes, _O_TEXT); }

void WriteStandardError(std::string_view bytes) { WriteAll(2, bytes, _O_TEXT); }

std::string DescribeError(int error) { return std::strerror(error); }

void WriteSystemTrace(std::string_view line) {
  std::string text(line);  // OutputDebugStringA wants a terminated string
  ::OutputDebugStringA(text.c_str());
}

}  // namespace lspcolor::platform
