// Checks of the autolisp reading against a reading of its own, for the
// tests and the fuzz target.
#pragma once

#include <string>
#include <string_view>

namespace lspcolor::testing {

/// The lines of the C interface with `markup` ("font", "class") in the
/// autolisp reading, or "status N" when it refused.
std::string AutolispLines(std::string_view text, const char* markup, int lineNumbers = 0);

/// AutolispLines in the reading `syntax` ("autolisp", "dcl").
std::string ReadingLines(std::string_view text, const char* syntax, const char* markup, int lineNumbers = 0);

/// The class block of `text` made from the C interface's tokens in the
/// reading `syntax`:
/// each escaped in the span of its kind's class (lspcolor_token_kind_class),
/// a parenthesis with its depth's class, lsp-depth-1 to 8 round again; a
/// string's parts and escapes on a line in one string span, each escape's
/// span inside it.
std::string ClassBlockFromTokens(std::string_view text, const char* syntax = "autolisp");

/// What is wrong with the autolisp tokens of `text`, or "": they must tile
/// the text, none start inside a UTF-8 character, each line end be a token
/// of its own, and every token agree with a byte-by-byte reading of the
/// check's own: whole symbols, strings with their escapes, both comments,
/// each parenthesis's depth.
std::string AutolispReadingProblem(std::string_view text);

}  // namespace lspcolor::testing
