// The whole conversion in-process, page into a string.
#pragma once

#include <string>
#include <string_view>

#include "convert/page.h"

namespace lspcolor::testing {

/// The page (with "\n" line ends) for a file holding `fileBytes`.
std::string ConvertToPage(std::string_view fileBytes, std::string_view sourceFile,
                          std::string_view background = "", const Options& options = {});

}  // namespace lspcolor::testing
