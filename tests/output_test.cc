// The one writer of output lines keeps its first failure and writes
// nothing after it, so that no page cut short passes for a whole one.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "text/output.h"
#include "convert/page.h"
#include "text/source_text.h"
#include "highlight/keywords.h"

#if !defined(_WIN32)
#include "support/limited_child.h"
#endif

namespace lspcolor {
namespace {

// What the writes below were given: the bytes, and the writes tried after
// one was refused.
struct WriteLog {
  std::string bytes;
  bool refused = false;
  std::size_t writesAfterRefusal = 0;
};

WriteLog& Log() {
  static WriteLog log;
  return log;
}

int Refuse(std::string_view bytes, bool refuse) {
  WriteLog& log = Log();
  if (log.refused) ++log.writesAfterRefusal;
  log.bytes.append(bytes);
  log.refused = log.refused || refuse;
  return refuse ? EIO : 0;
}

TEST(WritePage, StopsAtTheFirstWriteThatFails) {
  const std::string text = "(car x)\n" + std::string(200000, '.') + "\nx\n";
  const struct {
    const char* comment;
    int (*write)(std::string_view bytes);
  } cases[] = {
      {"the first prologue line", [](std::string_view b) { return Refuse(b, b == "<HTML>\n"); }},
      {"the last prologue line", [](std::string_view b) { return Refuse(b, b == "<PRE>\n"); }},
      {"a block of a long line", [](std::string_view b) { return Refuse(b, b.back() == '.'); }},  // no line end yet
      {"the last source line", [](std::string_view b) { return Refuse(b, b == "x\n"); }},
      {"the first epilogue line", [](std::string_view b) { return Refuse(b, b == "</PRE>\n"); }},
      {"the last epilogue line", [](std::string_view b) { return Refuse(b, b == "</HTML>\n"); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    Log() = {};
    Output output;
    output.write = row.write;
    EXPECT_FALSE(WritePage("n.lsp", "", {}, text, output));
    EXPECT_EQ(output.error, EIO);
    EXPECT_FALSE(CloseOutput(output));
    EXPECT_TRUE(Log().refused);
    EXPECT_EQ(Log().writesAfterRefusal, 0u);
  }
  Log() = {};
  Output output;
  output.write = [](std::string_view b) { return Refuse(b, false); };
  EXPECT_TRUE(WritePage("n.lsp", "", {}, text, output));
  EXPECT_TRUE(Log().bytes.ends_with("</PRE>\n</BODY>\n</HTML>\n"));
}

#if !defined(_WIN32) && !defined(LSPCOLOR_SANITIZED)
// A line that memory can't be had for, into a block that still has room
// for the short lines after it: those must not be appended, so the page
// can't come out whole but for a hole.
TEST(Output, AFailedAppendToMemoryStopsEveryLaterOne) {
  std::string longLine(32u << 20, 'x');  // had before the child's limit
  ByteBuffer page;
  ASSERT_TRUE(Reserve(page, 4096));
  const int status = testing::RunWithLittleMemory(1u << 20, [&] {
    Output output;
    output.capture = &page;
    output.line.swap(longLine);
    int faults = 0;
    if (WriteLinePart(output)) faults |= 1;
    if (WriteLine(output, "fits")) faults |= 2;
    if (page.size != 0) faults |= 4;
    if (CloseOutput(output) || output.error != ENOMEM) faults |= 8;
    return faults;
  });
  EXPECT_EQ(status, 0);
}
#endif

}  // namespace
}  // namespace lspcolor
