// The tokens of the C interface: each run of the text by the kind the page
// colours it as, and the same refusals as the other conversions.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "convert/tokens.h"
#include "lib/lspcolor.h"
#include "support/token_check.h"

namespace lspcolor::testing {
namespace {

using namespace std::string_literals;

const char* const kKindNames[] = {"plain", "keyword", "hash", "comment", "string", "number", "operator", "line-end"};

// The tokens of the C interface as "kind:text" each.
std::vector<std::string> NamedTokens(const std::string& text, const lspcolor_options* options) {
  lspcolor_token* tokens = nullptr;
  size_t count = 0;
  EXPECT_EQ(lspcolor_tokens(text.data(), text.size(), options, &tokens, &count), LSPCOLOR_OK);
  std::vector<std::string> named;
  for (size_t i = 0; i < count; ++i) {
    named.push_back(std::string(kKindNames[tokens[i].kind]) + ":" + text.substr(tokens[i].start, tokens[i].length));
  }
  lspcolor_free(tokens);
  return named;
}

struct TokensCase {
  const char* comment;
  std::string text;
  bool anyCase;
  std::vector<std::string> expected;
};

TEST(Tokens, EachRunOfTheTextByItsKind) {
  const std::string blanks(2046, ' ');
  const TokensCase cases[] = {
      {"a call", "(setq a \"x<\") ; set\r\n", false,
       {"operator:(", "keyword:setq", "plain: a ", "string:\"x<\"", "operator:)", "plain: ", "comment:; set",
        "line-end:\r\n"}},
      {"a string over two lines", "\"ab\ncd\" 1", false,
       {"string:\"ab", "line-end:\n", "string:cd\"", "plain: ", "number:1"}},
      {"number markup carried over a line end inside a word", "12ab\ncd y", false,
       {"number:12ab", "line-end:\n", "number:cd ", "plain:y"}},
      {"hash signs and operators merged each", "##(+", false, {"hash:##", "operator:(+"}},
      {"names in any case as keywords", "SETQ setq", true, {"keyword:SETQ", "plain: ", "keyword:setq"}},
      {"names in exact case only", "SETQ setq", false, {"plain:SETQ ", "keyword:setq"}},
      {"empty lines and a CR that ends no line", "\n\r\n\rx", false,
       {"line-end:\n", "line-end:\r\n", "plain:\rx"}},
      {"the text ends at its first NUL", "(car\0 x)"s, false, {"operator:(", "keyword:car"}},
      {"a string at the run window, over a line end", blanks + "\"ab\ncd\"", false,
       {"plain:" + blanks, "string:\"ab", "line-end:\n", "string:cd\""}},
      {"a keyword at the run window", blanks + "setq x", false, {"plain:" + blanks, "keyword:setq", "plain: x"}},
      {"an empty text", "", false, {}},
  };
  for (const TokensCase& row : cases) {
    SCOPED_TRACE(row.comment);
    lspcolor_options options = LSPCOLOR_OPTIONS_INIT;
    options.keywords_any_case = row.anyCase ? 1 : 0;
    EXPECT_EQ(NamedTokens(row.text, &options), row.expected);
    Options core;
    core.keywordCase = row.anyCase ? KeywordCase::any : KeywordCase::exact;
    EXPECT_EQ(TokensProblem(row.text, core, TokensOf(row.text, core)), "");
  }
}

TEST(Tokens, NoTokensGiveNullAndNoCount) {
  lspcolor_token* tokens = reinterpret_cast<lspcolor_token*>(&tokens);
  size_t count = 7;
  ASSERT_EQ(lspcolor_tokens("\0x", 2, nullptr, &tokens, &count), LSPCOLOR_OK);
  EXPECT_EQ(tokens, nullptr);
  EXPECT_EQ(count, 0u);
}

TEST(Tokens, RefusesWhatTheOtherConversionsRefuse) {
  lspcolor_options badCharset = LSPCOLOR_OPTIONS_INIT;
  badCharset.charset = "not a label";
  lspcolor_options tooSmall = LSPCOLOR_OPTIONS_INIT;
  tooSmall.size = 1;
  lspcolor_token* tokens = nullptr;
  size_t count = 0;
  struct Refusal {
    const char* comment;
    const char* text;
    size_t length;
    const lspcolor_options* options;
    lspcolor_token** tokens;
    size_t* count;
  };
  const Refusal refusals[] = {
      {"no text for its length", nullptr, 3, nullptr, &tokens, &count},
      {"nowhere for the tokens", "x", 1, nullptr, nullptr, &count},
      {"nowhere for the count", "x", 1, nullptr, &tokens, nullptr},
      {"a charset that is no label", "x", 1, &badCharset, &tokens, &count},
      {"options smaller than their size", "x", 1, &tooSmall, &tokens, &count},
  };
  for (const Refusal& row : refusals) {
    SCOPED_TRACE(row.comment);
    tokens = reinterpret_cast<lspcolor_token*>(&count);
    count = 9;
    EXPECT_EQ(lspcolor_tokens(row.text, row.length, row.options, row.tokens, row.count), LSPCOLOR_INVALID_ARGUMENT);
    // No failure leaves a stale result.
    if (row.tokens != nullptr) {
      EXPECT_EQ(tokens, nullptr);
    }
    if (row.count != nullptr) {
      EXPECT_EQ(count, 0u);
    }
  }
}

}  // namespace
}  // namespace lspcolor::testing
