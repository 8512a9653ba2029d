// The whole conversion, frame included: the first byte picks how much of
// the input is the file name, the rest is the file. The page must have its
// prologue and epilogue and read back as the whole text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/convert.h"
#include "support/page_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  std::size_t nameLength = static_cast<unsigned char>(input[0]) % 16;
  input.remove_prefix(1);
  std::string name(input.substr(0, nameLength));
  name.erase(std::remove(name.begin(), name.end(), '\n'), name.end());  // one line of title
  std::string_view file = input.substr(std::min(nameLength, input.size()));

  std::string page = lspcolor::testing::ConvertToPage(file, name, name);
  std::string problem = lspcolor::testing::CheckPage(page, file, name);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
