// Faults that the system reports only on some machines (NFS losing a write
// at close, a file system without locks, interrupted and short transfers),
// injected under the real program by the preloaded support/fault_injection.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/page_check.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace lspcolor::testing {
namespace {

const std::string kProgram = LSPCOLOR_PROGRAM;
const std::string kFixture = "; hi\r\n(princ \"a\r\nb\")\r\n(setq x (+ x 1.5))\r\n";

class FaultTest : public ::testing::Test {
 protected:
  TempDir dir;

  ProcessResult Run(const std::vector<std::string>& arguments, const char* fault, ProcessOptions options = {}) {
    options.environment.emplace_back("LD_PRELOAD", LSPCOLOR_FAULT_LIBRARY);
    options.environment.emplace_back(fault, "1");
    options.environment.emplace_back("LSPCOLOR_TRACE", "off");
    // Under AddressSanitizer its runtime is then not the first library.
    options.environment.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0:allocator_may_return_null=1");
    options.workingDirectory = dir.path.string();
    return RunProcess(kProgram, arguments, options);
  }
};

TEST_F(FaultTest, OutputLostAtCloseIsAFailure) {
  dir.Write("demo.lsp", kFixture);
  const struct {
    const char* comment;
    std::vector<std::string> arguments;
    int statusWithoutTheFault;
    std::string errorWithoutTheFault;
  } cases[] = {
      {"a page", {"demo.lsp"}, 0, ""},
      {"the usage line", {}, 0, ""},
      {"the failure line", {"missing.lsp"}, 1, "lspcolor: can't open 'missing.lsp': no such file\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    ProcessResult clean = Run(row.arguments, "LSPCOLOR_FAULT_NONE");
    EXPECT_EQ(clean.exitStatus, row.statusWithoutTheFault);
    EXPECT_EQ(clean.standardError, row.errorWithoutTheFault);

    // The open's cause still comes first: it is why there is no page.
    ProcessResult lost = Run(row.arguments, "LSPCOLOR_FAULT_CLOSE_STDOUT");
    EXPECT_EQ(lost.exitStatus, 1);
    EXPECT_EQ(lost.standardError, row.errorWithoutTheFault + "lspcolor: error writing output: Input/output error\n");
    EXPECT_EQ(lost.standardOutput, clean.standardOutput);  // every line was written before the close
  }
}

TEST_F(FaultTest, AFileSystemWithoutLocksStillConverts) {
  dir.Write("demo.lsp", kFixture);
  ProcessResult result = Run({"demo.lsp"}, "LSPCOLOR_FAULT_FLOCK");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(CheckPage(result.standardOutput, kFixture, "demo.lsp"), "");
}

TEST_F(FaultTest, InterruptedAndShortTransfersLoseNothing) {
  std::string text;
  while (text.size() < 20000) text += kFixture;
  dir.Write("demo.lsp", text);
  {
    SCOPED_TRACE("a file");
    ProcessResult result = Run({"demo.lsp"}, "LSPCOLOR_FAULT_CHOPPY_IO");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(CheckPage(result.standardOutput, text, "demo.lsp"), "");
  }
  {
    SCOPED_TRACE("a pipe");
    ProcessOptions options;
    options.standardInput = text;
    ProcessResult result = Run({"/dev/stdin"}, "LSPCOLOR_FAULT_CHOPPY_IO", options);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(CheckPage(result.standardOutput, text, "/dev/stdin"), "");
  }
}

// Errors of the open that no file here gives on demand, each with the
// cause the trace line names.
TEST_F(FaultTest, EachOpenErrorGivesItsCause) {
  dir.Write("demo.lsp", kFixture);
  const char* const device = "a device error or not a readable file";
  const struct {
    const char* comment;
    int error;
    int cause;
    const char* reason;
  } cases[] = {
      {"no such device", ENODEV, 1, "the system refused to open it"},
      {"an I/O error", EIO, 10, device},
      {"no such device or address", ENXIO, 10, device},
      {"a read-only file system", EROFS, 5, "permission denied"},
      {"not permitted", EPERM, 5, "permission denied"},
      {"too many links", ELOOP, 3, "no such folder on its path or not a valid name"},
      {"the system's file table full", ENFILE, 4, "too many open files"},
      {"would block", EWOULDBLOCK, 11, "held by another program"},
  };
  const std::string trace = (dir.path / "trace.log").string();
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    std::filesystem::remove(trace);
    ProcessOptions options;
    options.environment = {{"LD_PRELOAD", LSPCOLOR_FAULT_LIBRARY},
                           {"LSPCOLOR_FAULT_OPEN_ERRNO", std::to_string(row.error)},
                           {"LSPCOLOR_FAULT_OPEN_PATH", "demo.lsp"},
                           {"LSPCOLOR_TRACE_FILE", trace},
                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    options.workingDirectory = dir.path.string();
    ProcessResult result = RunProcess(kProgram, {"demo.lsp"}, options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "Unable to open input file 'demo.lsp'\n");
    EXPECT_EQ(result.standardError, std::string("lspcolor: can't open 'demo.lsp': ") + row.reason + "\n");
    EXPECT_EQ(ReadFileBytes(trace), "Can't open file demo.lsp, error = " + std::to_string(row.cause) + "\n");
  }
}

TEST_F(FaultTest, TheTraceLineIsWhatReachesTheSystemLog) {
  const std::string record = (dir.path / "syslog.txt").string();
  ProcessOptions options;
  options.environment = {{"LD_PRELOAD", LSPCOLOR_FAULT_LIBRARY}, {"LSPCOLOR_RECORD_SYSLOG", record},
                         {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  options.workingDirectory = dir.path.string();
  ProcessResult result = RunProcess(kProgram, {"a\nb%s.lsp"}, options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "Unable to open input file 'a\\x0Ab%s.lsp'\n");
  // Tagged, with the process id, at debug level of the user facility; the
  // line without its line feed, the name neither a format nor two lines.
  EXPECT_EQ(ReadFileBytes(record), "openlog lspcolor 1 8\n"
                                   "syslog 15 Can't open file a\\x0Ab%s.lsp, error = 2\n"
                                   "closelog\n");
}

}  // namespace
}  // namespace lspcolor::testing
