// Windows side of RunProcess: CreateProcessW with standard output and error
// in temporary files, standard input from a pipe or NUL. The program, the
// arguments and the folder are UTF-8, and the child gets them in UTF-16 (a
// wide command line, as Explorer and cmd give it), so any name reaches it.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace lspcolor::testing {
namespace {

// Quotes one argument so the C runtime's parser gives it back unchanged.
std::string Quoted(const std::string& argument) {
  // Backslashes alone need no quoting, because the parser takes them literally unless a double
  // quote follows.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote itself: one backslash
    // and a quote become three backslashes and a quote.
    if (c == '"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  // Trailing backslashes are doubled so that they do not escape the closing quote: a folder name
  // with a space that ends in one backslash ends in two.
  quoted.append(backslashes * 2, '\\');
  quoted.push_back('"');
  return quoted;
}

// The test's own environment without lspcolor's settings, plus `extra`.
std::string EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::string block;
  char* strings = ::GetEnvironmentStringsA();
  for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
    if (std::strncmp(entry, "LSPCOLOR_", 9) == 0 || std::strncmp(entry, "WINEDEBUG=", 10) == 0) continue;
    // Every entry ends in a NUL and one more NUL ends the block: A=1 and B=2 alone would take 4 +
    // 4 + 1 = 9 bytes.
    block.append(entry).push_back('\0');
  }
  ::FreeEnvironmentStringsA(strings);
  for (auto& [name, value] : extra) block.append(name).append("=").append(value).push_back('\0');
  block.push_back('\0');
  return block;
}

std::wstring Wide(const std::string& utf8) {
  // MultiByteToWideChar fails on a length of 0, which would be reported below as bad UTF-8.
  if (utf8.empty()) return {};
  // The first call only measures and rejects malformed input; the second converts. As the length
  // is given, `size` counts no terminating NUL.
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
  if (size <= 0) throw std::invalid_argument("not UTF-8: " + utf8);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

HANDLE InheritableFile(const std::filesystem::path& path, DWORD access, DWORD creation) {
  // The child can use a handle only if it is marked inheritable here and CreateProcessW is told to
  // pass handles on.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE file = ::CreateFileA(path.string().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
  return file;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
  if (options.standardOutput != StandardOutput::capture) throw std::logic_error("not on Windows");
  TempDir streams;
  HANDLE out = InheritableFile(streams.path / "out", GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = InheritableFile(streams.path / "err", GENERIC_WRITE, CREATE_ALWAYS);
  // An input that is not set becomes an empty file, so the child meets the end of its input at
  // once.
  std::string inputBytes = options.standardInput.value_or("");
  streams.Write("in", inputBytes);
  HANDLE in = InheritableFile(streams.path / "in", GENERIC_READ, OPEN_EXISTING);

  std::string commandLine = Quoted(program);
  for (const std::string& argument : arguments) commandLine.append(" ").append(Quoted(argument));
  // Not const, because CreateProcessW may write into the command line it is given.
  std::wstring wideCommandLine = Wide(commandLine);
  const std::wstring wideProgram = Wide(program);
  // Stays empty when no folder is set; a null pointer is then passed and the child starts in the
  // test's current folder.
  const std::wstring folder = Wide(options.workingDirectory);
  std::string environment = EnvironmentBlock(options.environment);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag the three handles below would be ignored.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // The environment block stays ANSI: no CREATE_UNICODE_ENVIRONMENT.
  BOOL started = ::CreateProcessW(wideProgram.c_str(), wideCommandLine.data(), nullptr, nullptr, TRUE, 0,
                                  environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup,
                                  &process);
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  // Tested only after the parent's three handles are closed, so a failed start does not leave them
  // open. A started child has its own copies.
  if (!started) throw std::runtime_error("CreateProcess failed for " + program);

  ProcessResult result;
  // The guard is in seconds and the wait in milliseconds: 120 becomes 120000. TerminateProcess
  // returns before the process is gone, hence the second wait, after which the output files no
  // longer grow.
  if (::WaitForSingleObject(process.hProcess, options.hangGuardSeconds * 1000) == WAIT_TIMEOUT) {
    ::TerminateProcess(process.hProcess, 255);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    result.signal = 14;  // reported like the POSIX hang guard's SIGALRM
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // After a timeout exitStatus stays -1, as for a signal on POSIX. The cast makes large codes
  // negative: an access violation, 0xC0000005, reads as -1073741819.
  if (result.signal == 0) result.exitStatus = static_cast<int>(status);
  result.standardOutput = ReadFileBytes(streams.path / "out");
  result.standardError = ReadFileBytes(streams.path / "err");
  return result;
}

}  // namespace lspcolor::testing
