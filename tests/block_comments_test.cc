// Block comments (the blockComments setting): ";|" opens a comment that
// runs to the next "|;", over line ends, each page line in comment markup
// of its own; with the setting off nothing of it changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/source_text.h"
#include "convert/tokens.h"
#include "lib/lspcolor.h"
#include "support/temp_dir.h"
#include "support/token_check.h"

namespace lspcolor::testing {
namespace {

const char* const kKindNames[] = {"plain", "keyword", "hash", "comment", "string", "number", "operator", "line-end"};

std::vector<std::string> NamedTokens(const std::string& text, bool blockComments) {
  Options options;
  options.blockComments = blockComments;
  std::vector<std::string> named;
  for (const Token& token : TokensOf(text, options)) {
    named.push_back(std::string(kKindNames[static_cast<int>(token.kind)]) + ":" +
                    text.substr(token.start, token.length));
  }
  return named;
}

struct BlockCase {
  const char* comment;
  std::string text;
  std::vector<std::string> on;   // the tokens with the setting on
  std::vector<std::string> off;  // and off, as without it
};

TEST(BlockComments, RunFromTheirOpeningToTheirClosing) {
  const BlockCase cases[] = {
      {"on one line, code on both sides", "(a) ;| b |; (c)",
       {"operator:(", "plain:a", "operator:)", "plain: ", "comment:;| b |;", "plain: ", "operator:(", "plain:c",
        "operator:)"},
       {"operator:(", "plain:a", "operator:)", "plain: ", "comment:;| b |; (c)"}},
      {"over several lines, CR LF and LF", ";| a\r\nb\n|; x",
       {"comment:;| a", "line-end:\r\n", "comment:b", "line-end:\n", "comment:|;", "plain: x"},
       {"comment:;| a", "line-end:\r\n", "plain:b", "line-end:\n", "plain:|", "comment:; x"}},
      {"code right after the closing", "x ;|c|;\"s\" 1",
       {"plain:x ", "comment:;|c|;", "string:\"s\"", "plain: ", "number:1"},
       {"plain:x ", "comment:;|c|;\"s\" 1"}},
      {"in a string it is string text", "\"a ;| b\" c", {"string:\"a ;| b\"", "plain: c"},
       {"string:\"a ;| b\"", "plain: c"}},
      {"in a string that goes on from the line before", "\"a\n;| b\" c",
       {"string:\"a", "line-end:\n", "string:;| b\"", "plain: c"},
       {"string:\"a", "line-end:\n", "string:;| b\"", "plain: c"}},
      {"after a line comment's semicolon it is that comment", ";;| a\nb", {"comment:;;| a", "line-end:\n", "plain:b"},
       {"comment:;;| a", "line-end:\n", "plain:b"}},
      {"unclosed, it runs to the end of the text", "(x) ;| a\n\nb \"c",
       {"operator:(", "plain:x", "operator:)", "plain: ", "comment:;| a", "line-end:\n", "line-end:\n",
        "comment:b \"c"},
       {"operator:(", "plain:x", "operator:)", "plain: ", "comment:;| a", "line-end:\n", "line-end:\n", "plain:b ",
        "string:\"c"}},
      {"opened by the line's last two bytes", "x ;|\r\ny |;z",
       {"plain:x ", "comment:;|", "line-end:\r\n", "comment:y |;", "plain:z"},
       {"plain:x ", "comment:;|", "line-end:\r\n", "plain:y |", "comment:;z"}},
      {"its opening bar does not close it", ";|; a |; b", {"comment:;|; a |;", "plain: b"}, {"comment:;|; a |; b"}},
      {"a semicolon that ends its line opens nothing", "x ;\n| y", {"plain:x ;", "line-end:\n", "plain:| y"},
       {"plain:x ;", "line-end:\n", "plain:| y"}},
      {"empty lines inside, CR LF", ";|\r\n\r\n|;", {"comment:;|", "line-end:\r\n", "line-end:\r\n", "comment:|;"},
       {"comment:;|", "line-end:\r\n", "line-end:\r\n", "plain:|;"}},
      {"a quote and brackets inside are comment", ";| \"(\n) |;\"s\"",
       {"comment:;| \"(", "line-end:\n", "comment:) |;", "string:\"s\""},
       {"comment:;| \"(", "line-end:\n", "operator:)", "plain: |", "comment:;\"s\""}},
      {"right after a number that a word keeps open", "1a;|x\ny|;b", {"number:1a", "comment:;|x", "line-end:\n",
       "comment:y|;", "plain:b"},
       {"number:1a", "comment:;", "number:|x", "line-end:\n", "plain:y|", "comment:;b"}},
  };
  for (const BlockCase& row : cases) {
    SCOPED_TRACE(row.comment);
    EXPECT_EQ(NamedTokens(row.text, true), row.on);
    EXPECT_EQ(NamedTokens(row.text, false), row.off);
    Options options;
    options.blockComments = true;
    EXPECT_EQ(TokensProblem(row.text, options, TokensOf(row.text, options)), "");
  }
}

std::string Lines(const std::string& text, int blockComments) {
  lspcolor_options options = LSPCOLOR_OPTIONS_INIT;
  options.block_comments = blockComments;
  char* lines = nullptr;
  size_t length = 0;
  EXPECT_EQ(lspcolor_lines_with_options(text.data(), text.size(), &options, &lines, &length), LSPCOLOR_OK);
  std::string result(lines, length);
  lspcolor_free(lines);
  return result;
}

// Each page line of a block comment is in comment markup of its own,
// closed at the line end and opened again on the next line.
TEST(BlockComments, EachLineHasMarkupOfItsOwn) {
  const std::string open = "<FONT COLOR=\"#008000\"><I>";
  const std::string close = "</I></FONT>";
  const std::string text = "x ;| a<b\r\n\"c\"\r\n\r\nd |; (e)\n";
  EXPECT_EQ(Lines(text, 1), "x " + open + ";| a&lt;b" + close + "\n" + open + "&quot;c&quot;" + close + "\n\n" + open +
                                "d |;" + close + " <FONT COLOR=\"#800000\">(</FONT>e<FONT COLOR=\"#800000\">)</FONT>\n");
  // Its first byte ends a number's markup that a word kept open, which
  // off it does not (the default page keeps its nesting).
  const std::string number = "<FONT COLOR=\"#800080\">";
  EXPECT_EQ(Lines("1a;|x\ny|;b", 1), number + "1a</FONT>" + open + ";|x" + close + "\n" + open + "y|;" + close + "b\n");
  EXPECT_EQ(Lines("1a;|x\ny|;b", 0), number + "1a" + open + ";</FONT>|x" + close + "\ny|" + open + ";b" + close + "\n");
  EXPECT_EQ(Lines(text, 0), "x " + open + ";| a&lt;b" + close + "\n<FONT COLOR=\"#FF0000\">&quot;c&quot;</FONT>\n\nd |" +
                                open + "; (e)" + close + "\n");
}

// The block comments of `text` (up to its first NUL) as a plain reading of
// the rule finds them, apart from the highlighter: byte ranges, each from
// its ";|" to after its "|;" or to the text's end.
std::vector<std::pair<std::size_t, std::size_t>> BlockCommentsOf(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  enum class In { code, string, lineComment, blockComment } in = In::code;
  std::vector<std::pair<std::size_t, std::size_t>> found;
  std::size_t start = 0;
  for (std::size_t lineStart = 0; lineStart < text.size();) {
    std::size_t lineFeed = text.find('\n', lineStart);
    if (lineFeed == std::string_view::npos) lineFeed = text.size();
    std::string_view line = text.substr(lineStart, lineFeed - lineStart);
    if (!line.empty() && line.back() == '\r' && lineFeed < text.size()) line.remove_suffix(1);
    std::size_t closeFrom = 0;  // where a closing "|" may stand on this line
    for (std::size_t i = 0; i < line.size(); ++i) {
      const bool escaped = i > 0 && line[i - 1] == '\\' && (i < 2 || line[i - 2] != '\\');
      const char c = line[i];
      if (in == In::code && c == '"' && !escaped) {
        in = In::string;
      } else if (in == In::string && c == '"' && !escaped) {
        in = In::code;
      } else if (in == In::code && c == ';' && i + 1 < line.size()) {
        in = line[i + 1] == '|' ? In::blockComment : In::lineComment;
        start = lineStart + i;
        closeFrom = i + 2;
      } else if (in == In::blockComment && c == ';' && i > closeFrom && line[i - 1] == '|') {
        found.push_back({start, lineStart + i + 1});
        in = In::code;
      }
    }
    if (in == In::lineComment) in = In::code;
    lineStart = lineFeed + 1;
  }
  if (in == In::blockComment) found.push_back({start, text.size()});
  return found;
}

// With the setting on, every byte of a block comment of the corpus is
// coloured as comment (its line ends are line ends), and the tokens show
// as the page does; what the setting changed is said.
TEST(BlockComments, RealAutoLispFiles) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  Options on;
  on.blockComments = true;
  std::size_t filesWithBlocks = 0, filesWithLongBlocks = 0, blocks = 0, bytesChanged = 0, files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lsp") continue;
    ++files;
    const std::string text = ReadFileBytes(entry.path());
    const std::vector<Token> tokens = TokensOf(text, on);
    ASSERT_EQ(TokensProblem(text, on, tokens), "") << entry.path();
    std::vector<TokenKind> kinds;
    for (const Token& token : tokens) kinds.insert(kinds.end(), token.length, token.kind);
    // The text the page shows: up to a NUL or a final end-of-file mark.
    const auto found = BlockCommentsOf(MakeSourceText(text).bytes);
    bool longBlock = false;
    for (const auto& [from, to] : found) {
      for (std::size_t at = from; at < to; ++at) {
        const TokenKind expected = text[at] == '\n' || (text[at] == '\r' && at + 1 < to && text[at + 1] == '\n')
                                       ? TokenKind::lineEnd
                                       : TokenKind::comment;
        ASSERT_EQ(kinds[at], expected) << entry.path() << " at byte " << at;
      }
      longBlock = longBlock || text.substr(from, to - from).find('\n') != std::string::npos;
    }
    blocks += found.size();
    filesWithBlocks += found.empty() ? 0 : 1;
    filesWithLongBlocks += longBlock ? 1 : 0;
    std::vector<TokenKind> before;
    for (const Token& token : TokensOf(text, Options{})) before.insert(before.end(), token.length, token.kind);
    for (std::size_t at = 0; at < kinds.size(); ++at) bytesChanged += kinds[at] != before[at] ? 1 : 0;
  }
  std::printf("%zu files: %zu with block comments (%zu blocks), %zu with one over several lines; "
              "%zu bytes coloured otherwise than without the setting\n",
              files, filesWithBlocks, blocks, filesWithLongBlocks, bytesChanged);
}

}  // namespace
}  // namespace lspcolor::testing
