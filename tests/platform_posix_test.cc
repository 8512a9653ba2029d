// Failure causes that a process test cannot reach: with no descriptor left,
// the trace line could not be written either.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "driver/platform.h"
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

TEST(OpenExclusive, TheSourceNeverTakesAStandardDescriptor) {
  testing::TempDir dir;
  std::string path = dir.Write("x.lsp", "x");
  int savedOut = ::dup(STDOUT_FILENO);
  ::close(STDOUT_FILENO);
  OpenResult result = OpenExclusive(path.c_str());
  int reopened = ::fcntl(STDOUT_FILENO, F_GETFD);  // still closed?
  ::dup2(savedOut, STDOUT_FILENO);
  ::close(savedOut);
  ASSERT_EQ(result.cause, FailureCause::none);
  EXPECT_GT(result.file.handle, STDERR_FILENO);
  EXPECT_EQ(reopened, -1);
  CloseSource(result.file);
}

}  // namespace
}  // namespace lspcolor::platform
