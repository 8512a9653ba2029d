// What the process tests cannot reach: with no descriptor left the trace
// line could not be written either, a standard descriptor closed under
// the test itself, a file refused to a user who is not root.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "command/platform.h"
#include "support/temp_dir.h"

namespace lspcolor::platform {
namespace {

TEST(OpenExclusive, NoDescriptorLeftIsTooManyOpenFiles) {
  testing::TempDir dir;
  std::string path = dir.Write("x.lsp", "x");

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> filler;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) filler.push_back(fd);

  OpenResult result = OpenExclusive(path.c_str());

  for (int fd : filler) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(result.cause, FailureCause::tooManyOpenFiles);
}

// Whichever standard descriptors are closed, the source lands above them
// and leaves them closed: a page written to 1, or a message to 2, must
// never go into the source.
TEST(OpenExclusive, TheSourceNeverTakesAStandardDescriptor) {
  testing::TempDir dir;
  std::string path = dir.Write("x.lsp", "x");
  const std::vector<std::vector<int>> closings = {{STDOUT_FILENO}, {STDERR_FILENO}, {STDOUT_FILENO, STDERR_FILENO},
                                                  {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}};
  for (const std::vector<int>& closed : closings) {
    SCOPED_TRACE(closed.size());
    std::vector<int> saved;
    for (int fd : closed) {
      saved.push_back(::fcntl(fd, F_DUPFD_CLOEXEC, 10));
      ::close(fd);
    }
    OpenResult result = OpenExclusive(path.c_str());
    std::vector<int> stillClosed;
    for (int fd : closed) stillClosed.push_back(::fcntl(fd, F_GETFD) == -1);
    for (std::size_t i = 0; i < closed.size(); ++i) {
      ::dup2(saved[i], closed[i]);
      ::close(saved[i]);
    }
    ASSERT_EQ(result.cause, FailureCause::none);
    EXPECT_GT(result.file.handle, STDERR_FILENO);
    EXPECT_EQ(stillClosed, std::vector<int>(closed.size(), 1));
    CloseSource(result.file);
  }
}

// A file its owner may not read: cause 5. As root every file opens, so
// the open is tried as nobody, in a child that gives up root for good.
TEST(OpenExclusive, AFileWithoutReadPermissionIsAccessDenied) {
  testing::TempDir dir;
  std::string path = dir.Write("x.lsp", "x");
  ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  constexpr int kCannotDrop = 200;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0) {
      const uid_t nobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(kCannotDrop);
    }
    const OpenResult result = OpenExclusive(path.c_str());
    CloseSource(result.file);
    ::_exit(static_cast<int>(result.cause));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotDrop) GTEST_SKIP() << "running as root and cannot become user 65534";
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(FailureCause::accessDenied));
}

}  // namespace
}  // namespace lspcolor::platform
