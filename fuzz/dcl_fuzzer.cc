// The dcl reading: its tokens must tile the text and agree with the
// checks' own reading, and its class markup be its tokens in their spans.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/file_text.h"
#include "support/autolisp_check.h"
#include "support/dcl_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The C interface's tokens of UTF-16 count in its UTF-8, not in `text`.
  if (lspcolor::StartsAsUtf16(text)) return 0;
  std::string problem = lspcolor::testing::DclReadingProblem(text);
  if (problem.empty() && lspcolor::testing::ReadingLines(text, "dcl", "class") !=
                             lspcolor::testing::ClassBlockFromTokens(text, "dcl")) {
    problem = "the class markup is not the tokens in their spans";
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
