// Inputs and faults that break naive converters, through the real program.
// The hang guard of RunProcess only catches hangs; speed is measured in
// bench/, not here.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <thread>

#include "support/page_check.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace lspcolor::testing {
namespace {

const std::string kProgram = LSPCOLOR_PROGRAM;

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text.append(piece);
  return text;
}

class HostileInputTest : public ::testing::Test {
 protected:
  TempDir dir;

  ProcessResult Convert(const std::string& name, ProcessOptions options = {}) {
    options.workingDirectory = dir.path.string();
    options.environment.emplace_back("LSPCOLOR_TRACE", "off");
    return RunProcess(kProgram, {name}, options);
  }

  // Converts `bytes` from a file `name` and checks that the page is whole
  // and reads back as the text.
  void ExpectFaithfulPage(const std::string& name, const std::string& bytes) {
    dir.Write(name, bytes);
    ProcessResult result = Convert(name);
    ASSERT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(CheckPage(result.standardOutput, bytes, name), "");
  }
};

struct ShapeCase {
  const char* comment;
  std::string bytes;
};

TEST_F(HostileInputTest, LargeAndDegenerateShapes) {
  const ShapeCase cases[] = {
      {"20 MB of mixed code on one line",
       Repeat("(defun f (x / y) (setq y (* x 2.5e-3 0x1F)) (princ \"a<b>&\\\"c\") #) ", 290000)},
      {"5 million empty lines", std::string(5'000'000, '\n')},
      {"1 million unclosed double quotes", Repeat("\"abc\r\n", 1'000'000)},
      {"100 000 semicolons", std::string(100'000, ';')},
      {"only CR", std::string(100'000, '\r')},
      {"only LF", std::string(100'000, '\n')},
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF(princ \"\xC3\xA9t\xC3\xA9\")\r\n"},
      {"a DOS end-of-file mark after the last line", "(princ)\r\n\x1A"},
  };
  for (const ShapeCase& row : cases) {
    SCOPED_TRACE(row.comment);
    ExpectFaithfulPage("shape.lsp", row.bytes);
  }
}

TEST_F(HostileInputTest, EveryByteValueInEveryPosition) {
  std::string bytes;
  for (int value = 1; value < 256; ++value) {
    char b = static_cast<char>(value);
    bytes.append(1, b).append("(x ").append(1, b).append(" \"s").append(1, b).append("\" ;c").append(1, b);
    bytes.append("\r\n");
  }
  ExpectFaithfulPage("bytes.lsp", bytes);
}

TEST_F(HostileInputTest, NulEndsTheTextWhereverItStands) {
  using namespace std::string_literals;
  const ShapeCase cases[] = {
      {"first byte", "\0(princ)\r\n"s},
      {"middle byte", "(princ)\r\n(pr\0inc)\r\n"s},
      {"last byte", "(princ)\r\n\0"s},
  };
  for (const ShapeCase& row : cases) {
    SCOPED_TRACE(row.comment);
    ExpectFaithfulPage("nul.lsp", row.bytes);
  }
}

TEST_F(HostileInputTest, AwkwardFileNames) {
  for (std::string name : {"with blanks.lsp", "it's \"quoted\".lsp", "a&b.lsp", "<b>.lsp", "-leading.lsp",
                           "caf\xE9.lsp", "\xE4\xB8\xAD.lsp"}) {
    SCOPED_TRACE(name);
    ExpectFaithfulPage(name, "(princ \"x\")\r\n");
  }
}

TEST_F(HostileInputTest, AReaderThatQuitsEarlyEndsTheRunQuietly) {
  dir.Write("big.lsp", Repeat("(setq x (+ x 1)) ; count\r\n", 100000));
  ProcessOptions options;
  options.standardOutput = StandardOutput::pipeReadThenClosed;
  options.readBeforeClosing = 100;
  ProcessResult result = Convert("big.lsp", options);
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_EQ(result.standardOutput.size(), 100u);
  EXPECT_EQ(result.standardError, "");
}

TEST_F(HostileInputTest, APathLongerThanPathMaxIsABadPath) {
  std::string name;
  while (name.size() <= 4096) name += "./";
  name += "x.lsp";
  dir.Write("x.lsp", "x");
  ProcessResult result = Convert(name);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "Unable to open input file '" + name + "'\n");
}

TEST_F(HostileInputTest, AFifoIsReadLikeAPipe) {
  std::string path = (dir.path / "fifo.lsp").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const std::string text = "(princ \"from a writer\")\r\n";
  // The writer waits for the reader without blocking, so a run that never
  // opens the FIFO cannot hang the test.
  std::thread writer([&] {
    for (int attempt = 0; attempt < 3000; ++attempt) {
      int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        ::fcntl(fd, F_SETFL, 0);
        [[maybe_unused]] ssize_t wrote = ::write(fd, text.data(), text.size());
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  ProcessResult result = Convert("fifo.lsp");
  writer.join();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(CheckPage(result.standardOutput, text, "fifo.lsp"), "");
}

TEST_F(HostileInputTest, RemovingOrTruncatingTheHeldSourceChangesNothing) {
  const std::string text = Repeat("(setq x (+ x 1)) ; count\r\n", 50000);
  for (bool truncate : {false, true}) {
    SCOPED_TRACE(truncate ? "truncated" : "removed");
    std::string path = dir.Write("held.lsp", text);
    // The run blocks on a pipe that is not read yet, after its first line.
    std::string command = "exec '" + kProgram + "' '" + path + "'";
    FILE* run = ::popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string page(7, '\0');
    ASSERT_EQ(std::fread(page.data(), 1, page.size(), run), page.size());
    if (truncate) {
      std::filesystem::resize_file(path, 10);
    } else {
      std::filesystem::remove(path);
    }
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, run)) > 0;) page.append(buffer, got);
    EXPECT_EQ(::pclose(run), 0);
    EXPECT_EQ(CheckPage(page, text, path), "");
  }
}

// What the text ends with is never read: a short text before a huge tail of
// NUL bytes converts at once and in little memory.
constexpr long kLittleMemoryKiB = 16 * 1024;

TEST_F(HostileInputTest, NothingAfterTheFirstNulIsRead) {
  const std::string text = "(princ \"short\")\r\n";
  {
    SCOPED_TRACE("a sparse file of a terabyte");
    std::string path = dir.Write("sparse.lsp", text);
    std::error_code error;
    std::filesystem::resize_file(path, std::uintmax_t{1} << 40, error);
    if (error) GTEST_SKIP() << "no sparse terabyte file here: " << error.message();
    ProcessResult result = Convert("sparse.lsp");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(CheckPage(result.standardOutput, text, "sparse.lsp"), "");
#ifndef LSPCOLOR_SANITIZED
    // (AddressSanitizer warns on stderr of the terabyte it could not give.)
    EXPECT_EQ(result.standardError, "");
    EXPECT_LT(result.peakResidentKiB, kLittleMemoryKiB);
#endif
  }
  {
    SCOPED_TRACE("an endless tail of NUL bytes through a FIFO");
    std::string path = (dir.path / "endless.lsp").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ::signal(SIGPIPE, SIG_IGN);  // the writer learns of the reader's end by EPIPE
    constexpr std::size_t kGiveUpAfter = std::size_t{1} << 30;
    std::size_t written = 0;
    std::thread writer([&] {
      // Opened without blocking, so a run that never opens the FIFO cannot
      // hang the test; fed until the reader is gone.
      int fd = -1;
      for (int attempt = 0; attempt < 3000 && fd < 0; ++attempt) {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (fd < 0) return;
      ::fcntl(fd, F_SETFL, 0);
      const std::string zeros(64 * 1024, '\0');
      for (std::string_view piece = text; written < kGiveUpAfter; piece = zeros) {
        ssize_t wrote = ::write(fd, piece.data(), piece.size());
        if (wrote <= 0) break;
        written += static_cast<std::size_t>(wrote);
      }
      ::close(fd);
    });
    ProcessResult result = Convert("endless.lsp");
    writer.join();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(CheckPage(result.standardOutput, text, "endless.lsp"), "");
    EXPECT_LT(written, std::size_t{16} << 20);  // the run stopped reading long before
#ifndef LSPCOLOR_SANITIZED
    EXPECT_LT(result.peakResidentKiB, kLittleMemoryKiB);
#endif
  }
}

#ifndef LSPCOLOR_SANITIZED
TEST_F(HostileInputTest, MemoryFollowsTheTextNotThePage) {
  // One long line whose page is many times its size, and one long word:
  // neither may be held whole. (bench/memory.sh measures more shapes.)
  constexpr std::size_t kSize = 32u << 20;
  for (char byte : {'#', '"', 'w'}) {
    SCOPED_TRACE(std::string(1, byte));
    dir.Write("long.lsp", std::string(kSize, byte));
    ProcessOptions options;
    options.standardOutput = StandardOutput::discard;
    ProcessResult result = Convert("long.lsp", options);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_LT(result.peakResidentKiB, static_cast<long>(kSize / 1024) + kLittleMemoryKiB);
  }
}

// Under any address-space limit at which the program starts, a long name
// either converts (or fails to open) as usual or runs out of memory with
// the one-line message: never an abort. The limits sweep from where the
// loader itself fails to far past what the run needs.
TEST_F(HostileInputTest, RunningOutOfMemoryAnywhereIsTheMessage) {
  dir.Write("x.lsp", "(setq a \"b\") ; c\r\n");
  const struct {
    const char* comment;
    std::string name;
    std::string shown;     // in the message
    int statusWhenEnough;  // when memory suffices
    std::string errorWhenEnough;
  } cases[] = {
      {"a missing file, the longest name an argument may have, control bytes in it",
       std::string(130990, 'n') + "\n\x1B.lsp", std::string(130990, 'n') + "\\x0A\\x1B.lsp", 1,
       "lspcolor: can't open '" + std::string(130990, 'n') + "\\x0A\\x1B.lsp': no such folder on its path or not a valid name\n"},
      {"a real file through a long path", Repeat("./", 2000) + "x.lsp", Repeat("./", 2000) + "x.lsp", 0, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    int outOfMemory = 0, enough = 0;
    // Fine steps: the window between a limit the loader needs and one the
    // conversion has enough under is narrow. Past a few that suffice, more
    // tell nothing.
    for (unsigned long limit = 1ul << 20; limit <= 12ul << 20 && enough < 4; limit += 16ul << 10) {
      ProcessOptions options;
      options.addressSpaceLimit = limit;
      ProcessResult result = Convert(row.name, options);
      ASSERT_EQ(result.signal, 0) << "limit " << limit;
      if (result.exitStatus == 127) continue;  // the loader could not start the program
      if (result.standardError == row.errorWhenEnough) {
        ++enough;
        EXPECT_EQ(result.exitStatus, row.statusWhenEnough) << "limit " << limit;
        continue;
      }
      ++outOfMemory;
      EXPECT_EQ(result.exitStatus, 1) << "limit " << limit;
      // Without the name only where the runtime could not even unwind.
      if (result.standardError != "lspcolor: out of memory\n") {
        EXPECT_EQ(result.standardError, "lspcolor: out of memory converting '" + row.shown + "'\n") << "limit " << limit;
      }
    }
    EXPECT_GT(outOfMemory, 0) << "no limit ran the program out of memory";
    EXPECT_GT(enough, 0) << "no limit let the program finish";
  }
}

TEST_F(HostileInputTest, TooLittleMemoryForTheFileIsReportedAndWritesNoPage) {
  dir.Write("huge.lsp", std::string(96u << 20, 'x'));
  ProcessOptions options;
  options.addressSpaceLimit = 64ul << 20;
  ProcessResult result = Convert("huge.lsp", options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError, "lspcolor: out of memory converting 'huge.lsp'\n");
}
#endif

}  // namespace
}  // namespace lspcolor::testing
