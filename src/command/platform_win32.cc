// Windows side of the platform interface. The exclusive hold is the share
// mode 0 of CreateFile: while the run holds the file, every other opener,
// reader or writer, gets a sharing violation. Names come from the UTF-16
// command line and are opened by their UTF-16 form: the ANSI one loses
// every letter outside the code page.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "command/platform.h"
#include "command/io_loops.h"

// The C runtime's own splitting of the UTF-16 command line, which a wmain
// program gets: the same rules as the ANSI argv, and no DLL more to load
// (CommandLineToArgvW's shell32 doubles the start-up time under Wine).
struct StartupInfo {
  int newMode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expandWildcards,
                              StartupInfo* startup);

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

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-8, except that a surrogate without its pair (which a Windows name may
// hold) becomes its own three bytes rather than U+FFFD: WideFromUtf8 then
// gives back the very name.
std::string Utf8FromWide(std::wstring_view wide) {
  std::string bytes;
  bytes.reserve(wide.size() * 3);
  for (std::size_t at = 0; at < wide.size(); ++at) {
    char32_t letter = wide[at];
    if (IsHighSurrogate(wide[at]) && at + 1 < wide.size() && IsLowSurrogate(wide[at + 1])) {
      letter = 0x10000 + ((letter - 0xD800) << 10) + (wide[++at] - 0xDC00);
    }
    if (letter < 0x80) {
      bytes.push_back(static_cast<char>(letter));
    } else if (letter < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | letter >> 6));
      bytes.push_back(static_cast<char>(0x80 | (letter & 0x3F)));
    } else if (letter < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | letter >> 12));
      bytes.push_back(static_cast<char>(0x80 | (letter >> 6 & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (letter & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | letter >> 18));
      bytes.push_back(static_cast<char>(0x80 | (letter >> 12 & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (letter >> 6 & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (letter & 0x3F)));
    }
  }
  return bytes;
}

// The inverse of Utf8FromWide, for the names it made.
std::wstring WideFromUtf8(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, bytes.size() - at);
    char32_t letter = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t next = 1; next < length; ++next) {
      letter = letter << 6 | (static_cast<unsigned char>(bytes[at + next]) & 0x3F);
    }
    at += length;
    if (letter >= 0x10000) {
      wide.push_back(static_cast<wchar_t>(0xD800 + ((letter - 0x10000) >> 10)));
      wide.push_back(static_cast<wchar_t>(0xDC00 + ((letter - 0x10000) & 0x3FF)));
    } else {
      wide.push_back(static_cast<wchar_t>(letter));
    }
  }
  return wide;
}

// The bytes the ANSI command line gives for `wide`, when the ANSI code page
// holds every letter of it exactly (no best fit, no default character).
bool ToAnsiCodePage(std::wstring_view wide, std::string& bytes) {
  const UINT codePage = ::GetACP();
  if (codePage == CP_UTF8) return false;  // UTF-8 anyway, and it takes none of the flags below
  if (wide.empty()) return true;
  const int units = static_cast<int>(wide.size());
  const int size = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0,
                                         nullptr, nullptr);
  if (size <= 0) return false;
  bytes.resize(static_cast<std::size_t>(size));
  BOOL usedDefault = FALSE;
  return ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), units, bytes.data(), size, nullptr,
                               &usedDefault) == size &&
         !usedDefault;
}

}  // namespace

Arguments ReadArguments(int, char*[]) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo startup{0};
  // No wildcards expanded, as MinGW's start-up does for argv (_dowildcard 0).
  if (__wgetmainargs(&count, &wide, &environment, 0, &startup) < 0 || wide == nullptr) throw std::bad_alloc();
  Arguments arguments;
  arguments.texts.resize(2 * static_cast<std::size_t>(count));
  for (int at = 0; at < count; ++at) {
    std::string& opened = arguments.texts[count + at];
    opened = Utf8FromWide(wide[at]);
    std::string& shown = arguments.texts[at];
    if (!ToAnsiCodePage(wide[at], shown)) shown = opened;
  }
  for (const std::string& text : arguments.texts) arguments.pointers.push_back(text.c_str());
  arguments.count = count;
  arguments.shown = arguments.pointers.data();
  arguments.opened = arguments.pointers.data() + count;
  return arguments;
}

OpenResult OpenExclusive(const char* path) {
  const std::wstring name = WideFromUtf8(path);
  HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ, 0 /* no sharing */, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const FailureCause cause = CauseOfOpenError(::GetLastError());
    // A folder is refused as access denied: told apart for the message.
    const DWORD attributes = cause == FailureCause::accessDenied ? ::GetFileAttributesW(name.c_str())
                                                                 : INVALID_FILE_ATTRIBUTES;
    return {SourceFile{}, cause,
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
  }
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
