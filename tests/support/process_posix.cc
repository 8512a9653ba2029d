#include <fcntl.h>
#include <grp.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "support/process.h"

namespace lspcolor::testing {
namespace {

// An anonymous file to take a stream, read back once the child is done.
int AnonymousFile() {
  FILE* file = ::tmpfile();
  if (file == nullptr) throw std::runtime_error("tmpfile failed");
  int fd = ::dup(::fileno(file));
  ::fclose(file);
  return fd;
}

std::string ReadBack(int fd) {
  std::string bytes;
  ::lseek(fd, 0, SEEK_SET);
  char buffer[65536];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

void SetLimit(int resource, unsigned long value) {
  struct rlimit limit {value, value};
  ::setrlimit(resource, &limit);
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
  // A reader that quits early must not kill the test process.
  ::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> argvStorage{program};
  argvStorage.insert(argvStorage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& text : argvStorage) argv.push_back(text.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStorage;
  for (auto& [name, value] : options.environment) envStorage.push_back(name + "=" + value);
  // A sanitized build's settings reach the program too, unless a test sets its own.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* value = ::getenv(name);
    const bool set = std::any_of(options.environment.begin(), options.environment.end(),
                                 [&](const auto& entry) { return entry.first == name; });
    if (value != nullptr && !set) envStorage.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> envp;
  for (auto& text : envStorage) envp.push_back(text.data());
  envp.push_back(nullptr);

  int outFd = AnonymousFile();
  int errFd = AnonymousFile();
  int inPipe[2] = {-1, -1};
  if (options.standardInput && ::pipe(inPipe) != 0) throw std::runtime_error("pipe failed");
  int outPipe[2] = {-1, -1};
  const bool quittingReader = options.standardOutput == StandardOutput::pipeReadThenClosed;
  const bool slowReader = options.standardOutput == StandardOutput::nonBlockingPipeReadSlowly;
  if ((quittingReader || slowReader) && ::pipe(outPipe) != 0) throw std::runtime_error("pipe failed");
  // O_NONBLOCK belongs to the open pipe, so the child's end has it too.
  if (slowReader) ::fcntl(outPipe[1], F_SETFL, O_NONBLOCK);

  // A forked child starts out with this process's resident pages, and its
  // peak keeps them past the exec: give back what earlier tests freed, so
  // that the peak measured is the program's own.
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    if (options.standardInput) {
      ::dup2(inPipe[0], STDIN_FILENO);
      ::close(inPipe[0]);
      ::close(inPipe[1]);
    } else {
      int devNull = ::open("/dev/null", O_RDONLY);
      ::dup2(devNull, STDIN_FILENO);
      ::close(devNull);
    }
    switch (options.standardOutput) {
      case StandardOutput::capture: ::dup2(outFd, STDOUT_FILENO); break;
      case StandardOutput::devFull:
      case StandardOutput::discard: {
        const char* device = options.standardOutput == StandardOutput::devFull ? "/dev/full" : "/dev/null";
        int sink = ::open(device, O_WRONLY);
        ::dup2(sink, STDOUT_FILENO);
        ::close(sink);
        break;
      }
      case StandardOutput::closed: ::close(STDOUT_FILENO); break;
      case StandardOutput::pipeReadThenClosed:
      case StandardOutput::nonBlockingPipeReadSlowly:
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        break;
    }
    ::dup2(errFd, STDERR_FILENO);
    ::close(outFd);
    ::close(errFd);
    if (options.openFileLimit) SetLimit(RLIMIT_NOFILE, *options.openFileLimit);
    if (options.addressSpaceLimit) SetLimit(RLIMIT_AS, *options.addressSpaceLimit);
    if (options.fileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);  // kept across exec: a write past the limit fails with EFBIG
      SetLimit(RLIMIT_FSIZE, *options.fileSizeLimit);
    }
    if (options.closeStandardInputAndError) {
      ::close(STDIN_FILENO);
      ::close(STDERR_FILENO);
    }
    if (options.withoutRootPowers && ::geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(125);
    }
    ::alarm(options.hangGuardSeconds);  // kept across exec
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }

  if (options.standardInput) {
    ::close(inPipe[0]);
    std::string_view left = *options.standardInput;
    while (!left.empty()) {
      ssize_t wrote = ::write(inPipe[1], left.data(), left.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) break;  // the child stopped reading
      left.remove_prefix(static_cast<std::size_t>(wrote));
    }
    ::close(inPipe[1]);
  }

  std::string readFromPipe;
  if (quittingReader) {
    ::close(outPipe[1]);
    char buffer[4096];
    while (readFromPipe.size() < options.readBeforeClosing) {
      std::size_t want = std::min(sizeof buffer, options.readBeforeClosing - readFromPipe.size());
      ssize_t got = ::read(outPipe[0], buffer, want);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      readFromPipe.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(outPipe[0]);
  }

  if (slowReader) {
    ::close(outPipe[1]);
    char buffer[4096];
    for (int reads = 0;; ++reads) {
      // Pauses now and then, so the child finds the pipe full many times.
      if (reads % 16 == 0) ::usleep(1000);
      ssize_t got = ::read(outPipe[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      readFromPipe.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(outPipe[0]);
  }

  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  ProcessResult result;
  result.peakResidentKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.standardOutput = quittingReader || slowReader ? readFromPipe : ReadBack(outFd);
  if (quittingReader || slowReader) ::close(outFd);
  result.standardError = ReadBack(errFd);
  return result;
}

}  // namespace lspcolor::testing
