// Checks a text's tokens against what the page shows for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/options.h"
#include "highlight/token.h"

namespace lspcolor::testing {

/// What is wrong with `tokens` as the tokens of `text` with `options`, or
/// "": they must follow each other from the text's first byte to its first
/// NUL, none empty; each line end ("\n", "\r\n") be a token of its own and
/// no other token hold a line feed; no two neighbours of a line share a
/// kind; and each byte's kind be what the lines of the plain
/// one-byte-at-a-time highlighter show it as (colour, bold), a hash
/// being a bold "#". Neither a token nor the lines' markup may start inside
/// a well-formed UTF-8 character.
std::string TokensProblem(std::string_view text, const Options& options, const std::vector<Token>& tokens);

}  // namespace lspcolor::testing
