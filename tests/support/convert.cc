#include "support/convert.h"

#include "text/byte_buffer.h"
#include "convert/page.h"

namespace lspcolor::testing {

std::string ConvertToPage(std::string_view fileBytes, std::string_view sourceFile, std::string_view background,
                          const Options& options) {
  ByteBuffer page;
  PageInMemory(fileBytes, sourceFile, background, options, page);
  return std::string(page.view());
}

}  // namespace lspcolor::testing
