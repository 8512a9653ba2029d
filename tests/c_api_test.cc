// The C interface gives the page of the in-memory conversion that the
// program writes, byte for byte, and refuses what it can't use.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "text/settings.h"
#include "lib/lspcolor.h"
#include "support/convert.h"

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "support/limited_child.h"
#endif

// The module's own question, which the header leaves out.
extern "C" int lspcolor_options_conflict(const void* options, size_t* needs, const char** needed);

namespace lspcolor::testing {
namespace {

// The default options with `change` made: rows stay right as fields are added.
template <typename Change>
lspcolor_options OptionsWith(Change change) {
  lspcolor_options options = LSPCOLOR_OPTIONS_INIT;
  change(options);
  return options;
}

using namespace std::string_literals;

struct ApiCase {
  const char* comment;
  std::string text;
  std::string name;
  std::string background;
};

TEST(CApi, PagesAndLinesAreThoseOfTheConverter) {
  const ApiCase cases[] = {
      {"a routine", "(defun c:x () (princ \"a<b>\")) ; done\r\n", "demo.lsp", ""},
      {"a background and markup in the name", "(car x)\n", "a&b<script>.lsp", "\"><img src=x>"},
      {"the text ends at its first NUL", "(car x)\n\0(cdr y)\n"s, "nul.lsp", "paper.gif"},
      {"an empty text", "", "", ""},
      {"8-bit bytes and a line without its end", "caf\xE9\r\n\"open", "\xE9.lsp", ""},
  };
  for (const ApiCase& row : cases) {
    SCOPED_TRACE(row.comment);
    char* page = nullptr;
    size_t pageLength = 0;
    ASSERT_EQ(lspcolor_page(row.text.data(), row.text.size(), row.name.data(), row.name.size(),
                            row.background.data(), row.background.size(), &page, &pageLength),
              LSPCOLOR_OK);
    const std::string expected = ConvertToPage(row.text, row.name, row.background);
    EXPECT_EQ(std::string(page, pageLength), expected);
    EXPECT_EQ(page[pageLength], '\0');

    char* lines = nullptr;
    size_t linesLength = 0;
    ASSERT_EQ(lspcolor_lines(row.text.data(), row.text.size(), &lines, &linesLength), LSPCOLOR_OK);
    const std::string epilogue = "</PRE>\n</BODY>\n</HTML>\n";
    const std::size_t start = expected.find("<PRE>\n") + 6;
    EXPECT_EQ(std::string(lines, linesLength), expected.substr(start, expected.size() - start - epilogue.size()));
    lspcolor_free(page);
    lspcolor_free(lines);
  }
}

TEST(CApi, RefusesMissingBytesAndResults) {
  char* result = reinterpret_cast<char*>(&result);
  size_t length = 7;
  EXPECT_EQ(lspcolor_page(nullptr, 1, "n", 1, nullptr, 0, &result, &length), LSPCOLOR_INVALID_ARGUMENT);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(lspcolor_page("x", 1, nullptr, 2, nullptr, 0, &result, &length), LSPCOLOR_INVALID_ARGUMENT);
  EXPECT_EQ(lspcolor_page("x", 1, "n", 1, nullptr, 3, &result, &length), LSPCOLOR_INVALID_ARGUMENT);
  EXPECT_EQ(lspcolor_page("x", 1, "n", 1, nullptr, 0, nullptr, &length), LSPCOLOR_INVALID_ARGUMENT);
  EXPECT_EQ(lspcolor_lines("x", 1, &result, nullptr), LSPCOLOR_INVALID_ARGUMENT);
  EXPECT_EQ(lspcolor_lines(nullptr, 5, &result, &length), LSPCOLOR_INVALID_ARGUMENT);
  EXPECT_EQ(result, nullptr);
  // Null with no bytes is an empty name or background, and no refusal.
  ASSERT_EQ(lspcolor_page("x", 1, nullptr, 0, nullptr, 0, &result, &length), LSPCOLOR_OK);
  EXPECT_EQ(std::string(result, length), ConvertToPage("x", "", ""));
  lspcolor_free(result);
  // Null with no bytes is an empty text.
  ASSERT_EQ(lspcolor_lines(nullptr, 0, &result, &length), LSPCOLOR_OK);
  EXPECT_EQ(length, 0u);
  lspcolor_free(result);
}

TEST(CApi, OptionsAddToThePageAndNothingElse) {
  const std::string text = "(SETQ s \"caf\xC3\xA9\") ;| a\r\nb |; (x)\r\n";
  const struct {
    const char* comment;
    lspcolor_options options;
    Options expected;
  } cases[] = {
      {"every setting off", LSPCOLOR_OPTIONS_INIT, {}},
      {"an empty charset", {sizeof(lspcolor_options), "", 0, 0, nullptr, nullptr, 0, nullptr, nullptr}, {}},
      {"auto", {sizeof(lspcolor_options), "auto", 0, 0, nullptr, nullptr, 0, nullptr, nullptr}, {"auto", KeywordCase::exact}},
      {"a label", {sizeof(lspcolor_options), "windows-1252", 0, 0, nullptr, nullptr, 0, nullptr, nullptr}, {"windows-1252", KeywordCase::exact}},
      {"keywords in any case", {sizeof(lspcolor_options), nullptr, 1, 0, nullptr, nullptr, 0, nullptr, nullptr}, {"", KeywordCase::any}},
      {"block comments", {sizeof(lspcolor_options), nullptr, 0, 1, nullptr, nullptr, 0, nullptr, nullptr}, {"", KeywordCase::exact, true}},
      {"all three", {sizeof(lspcolor_options), "utf-8", 7, 3, nullptr, nullptr, 0, nullptr, nullptr}, {"utf-8", KeywordCase::any, true}},
      // A caller built when the struct ended after `charset` sets no more.
      {"an older, shorter struct", {offsetof(lspcolor_options, keywords_any_case), "utf-8", 1, 1, nullptr, nullptr, 0, nullptr, nullptr},
       {"utf-8", KeywordCase::exact}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    char* page = nullptr;
    size_t length = 0;
    ASSERT_EQ(lspcolor_page_with_options(text.data(), text.size(), "x.lsp", 5, nullptr, 0, &row.options, &page, &length),
              LSPCOLOR_OK);
    EXPECT_EQ(std::string(page, length), ConvertToPage(text, "x.lsp", "", row.expected));
    lspcolor_free(page);
    ASSERT_EQ(lspcolor_lines_with_options(text.data(), text.size(), &row.options, &page, &length), LSPCOLOR_OK);
    const std::string whole = ConvertToPage(text, "x.lsp", "", row.expected);
    const std::size_t start = whole.find("<PRE>\n") + 6;
    EXPECT_EQ(std::string(page, length), whole.substr(start, whole.find("</PRE>\n") - start));
    lspcolor_free(page);
  }
  char* page = nullptr;
  size_t length = 0;
  EXPECT_EQ(lspcolor_page_with_options("x", 1, "x", 1, nullptr, 0, nullptr, &page, &length), LSPCOLOR_OK);
  EXPECT_EQ(std::string(page, length), ConvertToPage("x", "x"));
  lspcolor_free(page);
  const lspcolor_options refused[] = {
      {sizeof(lspcolor_options), "utf-8\"><script>", 0, 0, nullptr, nullptr, 0, nullptr, nullptr},
      {sizeof(lspcolor_options), "utf 8", 0, 0, nullptr, nullptr, 0, nullptr, nullptr},
      {sizeof(lspcolor_options), "AUTO!", 0, 0, nullptr, nullptr, 0, nullptr, nullptr},
      {0, nullptr, 0, 0, nullptr, nullptr, 0, nullptr, nullptr},
  };
  for (const lspcolor_options& options : refused) {
    EXPECT_EQ(lspcolor_page_with_options("x", 1, "x", 1, nullptr, 0, &options, &page, &length),
              LSPCOLOR_INVALID_ARGUMENT);
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(lspcolor_lines_with_options("x", 1, &options, &page, &length), LSPCOLOR_INVALID_ARGUMENT);
  }
}

// The class markup's settings reach the core as the table takes them;
// a caller built before they existed, or one that leaves them NULL, gets
// the default page.
TEST(CApi, ClassMarkupPaletteAndLineNumbers) {
  const std::string text = "(setq s \"a\nb\") ; c\r\n";
  const auto classes = [](Palette palette, bool lineNumbers) {
    Options options;
    options.markup = Markup::classes;
    options.palette = palette;
    options.lineNumbers = lineNumbers;
    return options;
  };
  const struct {
    const char* comment;
    lspcolor_options options;
    Options expected;
  } cases[] = {
      {"NULL for each", {sizeof(lspcolor_options), nullptr, 0, 0, nullptr, nullptr, 0, nullptr, nullptr}, {}},
      {"empty for each", {sizeof(lspcolor_options), nullptr, 0, 0, "", "", 0, nullptr, nullptr}, {}},
      {"font markup, auto palette", {sizeof(lspcolor_options), nullptr, 0, 0, "font", "auto", 0, nullptr, nullptr}, {}},
      {"class markup", {sizeof(lspcolor_options), nullptr, 0, 0, "class", nullptr, 0, nullptr, nullptr}, classes(Palette::automatic, false)},
      {"class markup, dark, line numbers", {sizeof(lspcolor_options), nullptr, 0, 0, "class", "dark", 5, nullptr, nullptr},
       classes(Palette::dark, true)},
      {"class markup, classic", {sizeof(lspcolor_options), nullptr, 0, 0, "class", "classic", 0, nullptr, nullptr},
       classes(Palette::classic, false)},
      {"a struct that ends before markup", {offsetof(lspcolor_options, markup), nullptr, 0, 0, "class", "dark", 1, nullptr, nullptr}, {}},
      {"a struct that ends before palette", {offsetof(lspcolor_options, palette), nullptr, 0, 0, "class", "x", 1, nullptr, nullptr},
       classes(Palette::automatic, false)},
      {"a struct that ends before line_numbers", {offsetof(lspcolor_options, line_numbers), nullptr, 0, 0, "class", "light", 1, nullptr, nullptr},
       classes(Palette::light, false)},
      {"the autolisp reading", {sizeof(lspcolor_options), nullptr, 0, 0, "class", nullptr, 0, "autolisp", nullptr},
       [&] {
         Options autolisp = classes(Palette::automatic, false);
         autolisp.syntax = Syntax::autolisp;
         return autolisp;
       }()},
      {"a struct that ends before syntax", {offsetof(lspcolor_options, syntax), nullptr, 0, 0, "class", nullptr, 0, "x", nullptr},
       classes(Palette::automatic, false)},
      {"line numbers with an id prefix", {sizeof(lspcolor_options), nullptr, 0, 0, "class", nullptr, 1, nullptr, "b2-"},
       [&] {
         Options options = classes(Palette::automatic, true);
         options.idPrefix = "b2-";
         return options;
       }()},
      {"an empty id prefix", {sizeof(lspcolor_options), nullptr, 0, 0, "class", nullptr, 1, nullptr, ""}, classes(Palette::automatic, true)},
      {"a struct that ends before id_prefix", {offsetof(lspcolor_options, id_prefix), nullptr, 0, 0, "class", nullptr, 1, nullptr, "2 b"},
       classes(Palette::automatic, true)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    char* result = nullptr;
    size_t length = 0;
    ASSERT_EQ(lspcolor_page_with_options(text.data(), text.size(), "x.lsp", 5, "b.png", 5, &row.options, &result,
                                         &length),
              LSPCOLOR_OK);
    EXPECT_EQ(std::string(result, length), ConvertToPage(text, "x.lsp", "b.png", row.expected));
    lspcolor_free(result);
    ASSERT_EQ(lspcolor_lines_with_options(text.data(), text.size(), &row.options, &result, &length), LSPCOLOR_OK);
    ByteBuffer lines;
    ASSERT_TRUE(LinesInMemory(text, row.expected, lines));
    EXPECT_EQ(std::string(result, length), lines.view());
    lspcolor_free(result);
  }
  // Checked against the markup itself: the options reach the block.
  lspcolor_options options = LSPCOLOR_OPTIONS_INIT;
  options.markup = "class";
  options.palette = "light";
  options.line_numbers = 1;
  char* lines = nullptr;
  size_t length = 0;
  ASSERT_EQ(lspcolor_lines_with_options("#", 1, &options, &lines, &length), LSPCOLOR_OK);
  EXPECT_EQ(std::string(lines, length),
            "<pre class=\"lspcolor lsp-light\"><code><span class=\"lsp-line\" id=\"L1\"><a "
            "href=\"#L1\" data-line=\"1\" aria-label=\"Line 1\"></a><span class=\"lsp-hash\">#</span></span>\n"
            "</code></pre>\n");
  lspcolor_free(lines);

  const struct {
    const char* comment;
    lspcolor_options options;
  } refused[] = {
      {"a markup it doesn't know", {sizeof(lspcolor_options), nullptr, 0, 0, "classes", nullptr, 0, nullptr, nullptr}},
      {"a palette it doesn't know", {sizeof(lspcolor_options), nullptr, 0, 0, "class", "sepia", 0, nullptr, nullptr}},
      {"a palette without class markup", {sizeof(lspcolor_options), nullptr, 0, 0, nullptr, "dark", 0, nullptr, nullptr}},
      {"a palette with font markup", {sizeof(lspcolor_options), nullptr, 0, 0, "font", "classic", 0, nullptr, nullptr}},
      {"line numbers without class markup", {sizeof(lspcolor_options), nullptr, 0, 0, nullptr, nullptr, 1, nullptr, nullptr}},
      {"an id prefix that is no id's start", {sizeof(lspcolor_options), nullptr, 0, 0, "class", nullptr, 1, nullptr, "2b"}},
      {"an id prefix with a blank", {sizeof(lspcolor_options), nullptr, 0, 0, "class", nullptr, 1, nullptr, "a b"}},
      {"an id prefix without line numbers", {sizeof(lspcolor_options), nullptr, 0, 0, "class", nullptr, 0, nullptr, "b-"}},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.comment);
    char* page = nullptr;
    EXPECT_EQ(lspcolor_page_with_options("x", 1, "x", 1, nullptr, 0, &row.options, &page, &length),
              LSPCOLOR_INVALID_ARGUMENT);
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(lspcolor_lines_with_options("x", 1, &row.options, &page, &length), LSPCOLOR_INVALID_ARGUMENT);
    lspcolor_token* tokens = nullptr;
    size_t count = 0;
    EXPECT_EQ(lspcolor_tokens("x", 1, &row.options, &tokens, &count), LSPCOLOR_INVALID_ARGUMENT);
  }
}

// Checked against the markup itself, not the converter the library is
// built on: a setting lost on the way to the core shows here.
TEST(CApi, KeywordsInAnyCaseReachTheLines) {
  const std::string text = "(SETQ x 1)";
  const std::string keyword = "<B><FONT COLOR=\"#0000FF\">SETQ</FONT></B>";
  const struct {
    int anyCase;
    bool marked;
  } cases[] = {{0, false}, {1, true}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.anyCase);
    lspcolor_options options = LSPCOLOR_OPTIONS_INIT;
    options.keywords_any_case = row.anyCase;
    char* lines = nullptr;
    size_t length = 0;
    ASSERT_EQ(lspcolor_lines_with_options(text.data(), text.size(), &options, &lines, &length), LSPCOLOR_OK);
    EXPECT_EQ(std::string(lines, length),
              "<FONT COLOR=\"#800000\">(</FONT>" + (row.marked ? keyword : "SETQ") +
                  " x <FONT COLOR=\"#800080\">1</FONT><FONT COLOR=\"#800000\">)</FONT>\n");
    lspcolor_free(lines);
    char* page = nullptr;
    ASSERT_EQ(lspcolor_page_with_options(text.data(), text.size(), "x", 1, nullptr, 0, &options, &page, &length),
              LSPCOLOR_OK);
    EXPECT_EQ(std::string(page, length).find(keyword) != std::string::npos, row.marked);
    lspcolor_free(page);
  }
}

// The check a front end asks before converting gives what the conversion
// does, byte for byte: nothing trimmed, nothing after a NUL let through.
TEST(CApi, ChecksACharsetSettingAsTheConversionTakesIt) {
  const struct {
    std::string value;
    bool usable;
  } cases[] = {
      {"", true},
      {"auto", true},
      {"utf-8", true},
      {"AUTO", true},  // auto in any case
      {"iso-8859-2", true},
      {"ISO_8859-2:1987", true},
      {"x-mac-roman.a_b:c", false},  // shaped like a label, known to no browser
      {"none", false},
      {"utf-16", false},
      {" utf-8 ", false},
      {"utf-8 ", false},
      {"utf 8", false},
      {"utf-8\"><script>", false},
      {std::string("utf-8\0x", 7), false},
      {"caf\xC3\xA9", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(lspcolor_is_charset_setting(row.value.data(), row.value.size()) != 0, row.usable);
    if (row.value.find('\0') != std::string::npos) continue;  // the options take a C string
    const lspcolor_options options = {sizeof(lspcolor_options), row.value.c_str(), 0, 0, nullptr, nullptr, 0, nullptr, nullptr};
    char* page = nullptr;
    size_t length = 0;
    EXPECT_EQ(lspcolor_page_with_options("x", 1, "x", 1, nullptr, 0, &options, &page, &length) == LSPCOLOR_OK,
              row.usable);
    lspcolor_free(page);
  }
  EXPECT_NE(lspcolor_is_charset_setting(nullptr, 0), 0);
  EXPECT_EQ(lspcolor_is_charset_setting(nullptr, 4), 0);
}

// The settings by name are the core's own table, in its order, with its
// refusals; a value set by name converts as the same value in the struct.
TEST(CApi, SettingsByNameAreTheCoresTable) {
  ASSERT_EQ(lspcolor_setting_count(), Settings().size());
  for (std::size_t i = 0; i < Settings().size(); ++i) {
    EXPECT_STREQ(lspcolor_setting_name(i), Settings()[i].name);
    EXPECT_STREQ(lspcolor_setting_refusal(i), Settings()[i].refusal);
  }
  EXPECT_EQ(lspcolor_setting_name(Settings().size()), nullptr);
  EXPECT_EQ(lspcolor_setting_refusal(Settings().size()), nullptr);

  const std::string text = "(SETQ s \"caf\xC3\xA9\") ; x\r\n(car \xE9) ;| a\n(car) |; 1";
  const struct {
    const char* comment;
    std::string name;
    std::string value;
    lspcolor_status status;
    lspcolor_options same;  // what the settings must convert as
  } cases[] = {
      {"a label", "charset", "windows-1252", LSPCOLOR_OK, OptionsWith([](lspcolor_options& o) { o.charset = "windows-1252"; })},
      {"auto", "charset", "auto", LSPCOLOR_OK, OptionsWith([](lspcolor_options& o) { o.charset = "auto"; })},
      {"keywords in any case", "keywords", "any-case", LSPCOLOR_OK, OptionsWith([](lspcolor_options& o) { o.keywords_any_case = 1; })},
      {"keywords exact", "keywords", "exact", LSPCOLOR_OK, LSPCOLOR_OPTIONS_INIT},
      {"block comments", "blockComments", "on", LSPCOLOR_OK,
       OptionsWith([](lspcolor_options& o) { o.block_comments = 1; })},
      {"a refused charset", "charset", "utf 8", LSPCOLOR_INVALID_ARGUMENT, LSPCOLOR_OPTIONS_INIT},
      {"a NUL in the value", "keywords", std::string("exact\0x", 7), LSPCOLOR_INVALID_ARGUMENT,
       LSPCOLOR_OPTIONS_INIT},
      {"a refused keywords value", "keywords", "ANY-CASE", LSPCOLOR_INVALID_ARGUMENT, LSPCOLOR_OPTIONS_INIT},
      {"no such setting", "colour", "red", LSPCOLOR_INVALID_ARGUMENT, LSPCOLOR_OPTIONS_INIT},
      {"a name cut short", "charse", "utf-8", LSPCOLOR_INVALID_ARGUMENT, LSPCOLOR_OPTIONS_INIT},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    void* const settings = lspcolor_options_new();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(lspcolor_options_set(settings, row.name.data(), row.name.size(), row.value.data(), row.value.size()),
              row.status);

    char* page = nullptr;
    size_t pageLength = 0;
    const char* declared = nullptr;
    size_t declaredLength = 0;
    ASSERT_EQ(lspcolor_page_with_settings(text.data(), text.size(), "x", 1, nullptr, 0, settings, &page, &pageLength,
                                          &declared, &declaredLength),
              LSPCOLOR_OK);
    char* expected = nullptr;
    size_t expectedLength = 0;
    ASSERT_EQ(lspcolor_page_with_options(text.data(), text.size(), "x", 1, nullptr, 0, &row.same, &expected,
                                         &expectedLength),
              LSPCOLOR_OK);
    EXPECT_EQ(std::string(page, pageLength), std::string(expected, expectedLength));
    // The text is not UTF-8, so auto declares nothing; a label is declared.
    const std::string label = row.same.charset != nullptr && std::string(row.same.charset) != "auto"
                                  ? row.same.charset : "";
    EXPECT_EQ(std::string(declared, declaredLength), label);
    lspcolor_free(page);
    lspcolor_free(expected);

    ASSERT_EQ(lspcolor_lines_with_settings(text.data(), text.size(), settings, &page, &pageLength), LSPCOLOR_OK);
    ASSERT_EQ(lspcolor_lines_with_options(text.data(), text.size(), &row.same, &expected, &expectedLength),
              LSPCOLOR_OK);
    EXPECT_EQ(std::string(page, pageLength), std::string(expected, expectedLength));
    lspcolor_free(page);
    lspcolor_free(expected);

    lspcolor_token* tokens = nullptr;
    size_t count = 0;
    lspcolor_token* expectedTokens = nullptr;
    size_t expectedCount = 0;
    ASSERT_EQ(lspcolor_tokens_with_settings(text.data(), text.size(), settings, &tokens, &count), LSPCOLOR_OK);
    ASSERT_EQ(lspcolor_tokens(text.data(), text.size(), &row.same, &expectedTokens, &expectedCount), LSPCOLOR_OK);
    ASSERT_EQ(count, expectedCount);
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(tokens[i].start, expectedTokens[i].start);
      EXPECT_EQ(tokens[i].length, expectedTokens[i].length);
      EXPECT_EQ(tokens[i].kind, expectedTokens[i].kind);
    }
    lspcolor_free(tokens);
    lspcolor_free(expectedTokens);
    lspcolor_free(settings);
  }
}

// Settings that don't go together are one rule (FindConflict), which every
// entry point asks: the struct's, the named settings', and the host's own
// question; each refusal leaves every result cleared.
TEST(CApi, EveryEntryPointRefusesSettingsThatDontGoTogether) {
  const struct {
    const char* comment;
    std::vector<std::pair<std::string, std::string>> settings;
    lspcolor_options same;
    const char* setting;  // the one refused, and what it needs
    const char* needs;
    const char* needed;
  } cases[] = {
      {"line numbers without class markup", {{"lineNumbers", "on"}},
       OptionsWith([](lspcolor_options& o) { o.line_numbers = 1; }), "lineNumbers", "markup", "class"},
      {"a palette with font markup", {{"markup", "font"}, {"palette", "dark"}},
       OptionsWith([](lspcolor_options& o) { o.markup = "font", o.palette = "dark"; }), "palette", "markup", "class"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    void* const settings = lspcolor_options_new();
    ASSERT_NE(settings, nullptr);
    for (const auto& [name, value] : row.settings) {
      ASSERT_EQ(lspcolor_options_set(settings, name.data(), name.size(), value.data(), value.size()), LSPCOLOR_OK);
    }
    size_t needs = 99;
    const char* needed = nullptr;
    const int refused = lspcolor_options_conflict(settings, &needs, &needed);
    ASSERT_GE(refused, 0);
    EXPECT_STREQ(lspcolor_setting_name(static_cast<size_t>(refused)), row.setting);
    EXPECT_STREQ(lspcolor_setting_name(needs), row.needs);
    EXPECT_STREQ(needed, row.needed);

    char stale = 0;
    char* result = &stale;
    size_t length = 7;
    const char* declared = &stale;
    size_t declaredLength = 7;
    EXPECT_EQ(lspcolor_page_with_settings("x", 1, "x", 1, nullptr, 0, settings, &result, &length, &declared,
                                          &declaredLength),
              LSPCOLOR_INVALID_ARGUMENT);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(declaredLength, 0u);
    result = &stale;
    EXPECT_EQ(lspcolor_lines_with_settings("x", 1, settings, &result, &length), LSPCOLOR_INVALID_ARGUMENT);
    EXPECT_EQ(result, nullptr);
    lspcolor_token staleToken{};
    lspcolor_token* tokens = &staleToken;
    size_t count = 7;
    EXPECT_EQ(lspcolor_tokens_with_settings("x", 1, settings, &tokens, &count), LSPCOLOR_INVALID_ARGUMENT);
    EXPECT_EQ(tokens, nullptr);
    EXPECT_EQ(count, 0u);
    tokens = &staleToken;
    count = 7;
    EXPECT_EQ(lspcolor_tokens("x", 1, &row.same, &tokens, &count), LSPCOLOR_INVALID_ARGUMENT);
    EXPECT_EQ(tokens, nullptr);
    EXPECT_EQ(count, 0u);
    lspcolor_free(settings);
  }
  // No conflict, and nothing to ask about: -1, the out arguments untouched.
  void* const fine = lspcolor_options_new();
  ASSERT_NE(fine, nullptr);
  size_t needs = 99;
  const char* needed = "untouched";
  EXPECT_EQ(lspcolor_options_conflict(fine, &needs, &needed), -1);
  EXPECT_EQ(lspcolor_options_conflict(nullptr, &needs, &needed), -1);
  EXPECT_EQ(lspcolor_options_conflict(fine, nullptr, &needed), -1);
  EXPECT_EQ(lspcolor_options_conflict(fine, &needs, nullptr), -1);
  EXPECT_EQ(needs, 99u);
  EXPECT_STREQ(needed, "untouched");
  lspcolor_free(fine);
}

// An empty text has no tokens: a result left from an earlier call is cleared.
TEST(CApi, TokensOfNothingClearTheResult) {
  lspcolor_token staleToken{};
  // The text ends at its first NUL: one first is no text either.
  for (const std::string_view text : {std::string_view(), std::string_view("\0after the end", 15)}) {
    SCOPED_TRACE(text.size());
    lspcolor_token* tokens = &staleToken;
    size_t count = 7;
    EXPECT_EQ(lspcolor_tokens(text.data(), text.size(), nullptr, &tokens, &count), LSPCOLOR_OK);
    EXPECT_EQ(tokens, nullptr);
    EXPECT_EQ(count, 0u);
  }
}

// Only a host can pass a NUL in a name or a background (argv can't hold
// one): none reaches a page raw. HTML text and attributes get the
// replacement character as a reference, readable in any character set; a
// CSS string its escape, which CSS reads as the replacement character.
TEST(CApi, ANulInANameOrBackgroundIsNeverWrittenRaw) {
  const std::string name("a\0\xC3\xA9<.lsp", 9);
  const std::string background("b\0\".png", 7);
  const struct {
    const char* comment;
    lspcolor_options options;
    std::vector<std::string> present;
  } cases[] = {
      {"the default page", LSPCOLOR_OPTIONS_INIT,
       {"<TITLE>a&#xFFFD;\xC3\xA9&lt;.lsp</TITLE>", "<BODY BACKGROUND=\"b&#xFFFD;&quot;.png\">",
        "<CENTER><H1>a&#xFFFD;\xC3\xA9&lt;.lsp</H1></CENTER>"}},
      {"names as references", OptionsWith([](lspcolor_options& o) { o.charset = "windows-1252"; }),
       {"<TITLE>a&#xFFFD;&#xE9;&lt;.lsp</TITLE>", "<BODY BACKGROUND=\"b&#xFFFD;&quot;.png\">"}},
      {"names as letters", OptionsWith([](lspcolor_options& o) { o.charset = "utf-8"; }),
       {"<TITLE>a&#xFFFD;\xC3\xA9&lt;.lsp</TITLE>", "<BODY BACKGROUND=\"b&#xFFFD;&quot;.png\">"}},
      {"the class page", OptionsWith([](lspcolor_options& o) { o.markup = "class"; }),
       {"<title>a&#xFFFD;\xC3\xA9&lt;.lsp</title>", "<h1>a&#xFFFD;\xC3\xA9&lt;.lsp</h1>",
        "body { background-image: url(\"b\\0 \\22 .png\"); }"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    char* result = nullptr;
    size_t length = 0;
    ASSERT_EQ(lspcolor_page_with_options("(princ)", 7, name.data(), name.size(), background.data(), background.size(),
                                         &row.options, &result, &length),
              LSPCOLOR_OK);
    const std::string page(result, length);
    lspcolor_free(result);
    EXPECT_EQ(page.find('\0'), std::string::npos);
    for (const std::string& line : row.present) EXPECT_NE(page.find(line + "\n"), std::string::npos) << line;
  }
}

// Auto declares UTF-8 by the library's judgement of it, which a host can ask.
TEST(CApi, AutoDeclaresWhatIsValidUtf8ToIt) {
  const std::string cases[] = {"caf\xC3\xA9", "caf\xE9", "", "\xED\xA0\x80", "\xF0\x9F\x98\x80"};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    void* const settings = lspcolor_options_new();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(lspcolor_options_set(settings, "charset", 7, "auto", 4), LSPCOLOR_OK);
    char* page = nullptr;
    size_t length = 0;
    const char* declared = nullptr;
    size_t declaredLength = 0;
    ASSERT_EQ(lspcolor_page_with_settings(text.data(), text.size(), "x", 1, nullptr, 0, settings, &page, &length,
                                          &declared, &declaredLength),
              LSPCOLOR_OK);
    const bool valid = lspcolor_is_valid_utf8(text.data(), text.size()) != 0;
    EXPECT_EQ(std::string(declared, declaredLength), valid ? "utf-8" : "");
    EXPECT_EQ(std::string(page, length).find("charset=utf-8") != std::string::npos, valid);
    lspcolor_free(page);
    lspcolor_free(settings);
  }
  EXPECT_EQ(lspcolor_options_set(nullptr, "charset", 7, "auto", 4), LSPCOLOR_INVALID_ARGUMENT);
  char* lines = nullptr;
  size_t length = 0;
  EXPECT_EQ(lspcolor_lines_with_settings("x", 1, nullptr, &lines, &length), LSPCOLOR_INVALID_ARGUMENT);
  EXPECT_EQ(lines, nullptr);
}

TEST(CApi, SaysItsVersion) { EXPECT_STREQ(lspcolor_version(), LSPCOLOR_EXPECTED_VERSION); }

#if !defined(_WIN32)
// Texts whose last byte is the last readable one: right after it the
// memory is not mapped at all, so a read past the text ends the test.
TEST(CApi, ReadsNothingPastTheText) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* mapped = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  char* const guard = static_cast<char*>(mapped) + page;
  ASSERT_EQ(::mprotect(guard, page, PROT_NONE), 0);
  for (const std::string text : {"; a comment to the very end", "(car)", "\"a string to the end", "setq",
                                 "x\r\n12345", "0x1F", "a\\\"", "#", "\r\n"}) {
    SCOPED_TRACE(text);
    char* const at = guard - text.size();
    std::memcpy(at, text.data(), text.size());
    char* result = nullptr;
    size_t length = 0;
    ASSERT_EQ(lspcolor_page(at, text.size(), "n.lsp", 5, nullptr, 0, &result, &length), LSPCOLOR_OK);
    EXPECT_EQ(std::string(result, length), ConvertToPage(text, "n.lsp", ""));
    lspcolor_free(result);
  }
  ::munmap(mapped, 2 * page);
}

// Texts whose first byte is the first readable one: right before it the
// memory may not be read, so a look back past the text's start (for a
// backslash before a quote, or 16 bytes at a time) ends the test.
TEST(CApi, ReadsNothingBeforeTheText) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* mapped = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  ASSERT_EQ(::mprotect(mapped, page, PROT_NONE), 0);
  char* const at = static_cast<char*>(mapped) + page;
  for (const std::string text : {"\"x", "\"x\\\"y\"", "x\"", "\\\"x", ";\"", "\"", "\n\"a\"", "(\"a b\") \"c"}) {
    SCOPED_TRACE(text);
    std::memcpy(at, text.data(), text.size());
    char* result = nullptr;
    size_t length = 0;
    ASSERT_EQ(lspcolor_lines(at, text.size(), &result, &length), LSPCOLOR_OK);
    lspcolor_free(result);
    ASSERT_EQ(lspcolor_page(at, text.size(), "n.lsp", 5, nullptr, 0, &result, &length), LSPCOLOR_OK);
    EXPECT_EQ(std::string(result, length), ConvertToPage(text, "n.lsp", ""));
    lspcolor_free(result);
  }
  ::munmap(mapped, 2 * page);
}
#endif

// A text that is part of a larger buffer converts as a copy of it does:
// the bytes before it are never looked at, not even for a backslash
// before its first quote.
TEST(CApi, ASliceConvertsAsACopyOfIt) {
  const std::string buffer = "x\\\"a b\" (car x) ;c\r\n";
  for (std::size_t start = 0; start < buffer.size(); ++start) {
    SCOPED_TRACE(start);
    const std::string copy = buffer.substr(start);
    char* fromSlice = nullptr;
    char* fromCopy = nullptr;
    size_t sliceLength = 0, copyLength = 0;
    ASSERT_EQ(lspcolor_lines(buffer.data() + start, buffer.size() - start, &fromSlice, &sliceLength), LSPCOLOR_OK);
    ASSERT_EQ(lspcolor_lines(copy.data(), copy.size(), &fromCopy, &copyLength), LSPCOLOR_OK);
    EXPECT_EQ(std::string(fromSlice, sliceLength), std::string(fromCopy, copyLength));
    lspcolor_free(fromSlice);
    lspcolor_free(fromCopy);
  }
}

#if !defined(_WIN32) && !defined(LSPCOLOR_SANITIZED)
// 8 MB of "#" make a page of 300 MB: with 64 MB to spare, memory runs out
// while the page is written, which must be the status, never a page with
// holes in it.
TEST(CApi, MemoryRunningOutIsAStatus) {
  const std::string text(8u << 20, '#');
  const int status = testing::RunWithLittleMemory(64u << 20, [&text] {
    char* page = nullptr;
    size_t length = 0;
    return static_cast<int>(lspcolor_page(text.data(), text.size(), "n", 1, nullptr, 0, &page, &length));
  });
  EXPECT_EQ(status, LSPCOLOR_OUT_OF_MEMORY);
}

// The token array grows with the tokens, not with the text: 8 MB of blanks
// are one token in a few kilobytes, where a token a byte took 192 MB. A
// text whose tokens don't fit is a status, the array given back.
TEST(CApi, TokensTakeTheMemoryOfTheTokens) {
  constexpr std::size_t kText = 8u << 20;
  const std::string blanks(kText, ' ');
  std::string alternating;
  while (alternating.size() < kText) alternating += "(1";
  const struct {
    const char* comment;
    const std::string& text;
    int status;  // the status, and for OK the count
    std::size_t count;
  } cases[] = {
      {"blanks", blanks, LSPCOLOR_OK, 1},
      {"a token a byte", alternating, LSPCOLOR_OUT_OF_MEMORY, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    const int status = testing::RunWithLittleMemory(64u << 20, [&row] {
      lspcolor_token* tokens = nullptr;
      size_t count = 0;
      const lspcolor_status status = lspcolor_tokens(row.text.data(), row.text.size(), nullptr, &tokens, &count);
      const bool cleared = status == LSPCOLOR_OK || (tokens == nullptr && count == 0);
      const bool whole = status != LSPCOLOR_OK || (count == row.count && tokens[count - 1].start +
                                                   tokens[count - 1].length == row.text.size());
      lspcolor_free(tokens);
      return cleared && whole ? static_cast<int>(status) : 99;
    });
    EXPECT_EQ(status, row.status);
  }
}
#endif


// The structs the header once had, each given with every byte of its
// padding and past its end at 0xFF: a member is read only from a caller
// whose struct had it.
struct OptionsWithKeywords {  // the first struct with settings
  size_t size;
  const char* charset;
  int keywords_any_case;
};
struct OptionsWithBlockComments {
  size_t size;
  const char* charset;
  int keywords_any_case;
  int block_comments;
};
struct OptionsWithLineNumbers {
  size_t size;
  const char* charset;
  int keywords_any_case;
  int block_comments;
  const char* markup;
  const char* palette;
  int line_numbers;
};

template <typename Past>
std::string LinesFromPastStruct(const std::string& text, const Past& filled) {
  alignas(lspcolor_options) unsigned char bytes[sizeof(lspcolor_options) + 64];
  std::memset(bytes, 0xFF, sizeof bytes);
  // Member by member, so that the padding keeps its 0xFF.
  auto put = [&bytes](std::size_t offset, const auto& member) { std::memcpy(bytes + offset, &member, sizeof member); };
  put(offsetof(Past, size), filled.size);
  put(offsetof(Past, charset), filled.charset);
  put(offsetof(Past, keywords_any_case), filled.keywords_any_case);
  if constexpr (requires { filled.block_comments; }) put(offsetof(Past, block_comments), filled.block_comments);
  if constexpr (requires { filled.line_numbers; }) {
    put(offsetof(Past, markup), filled.markup);
    put(offsetof(Past, palette), filled.palette);
    put(offsetof(Past, line_numbers), filled.line_numbers);
  }
  lspcolor_options given;
  std::memcpy(&given, bytes, sizeof given);
  char* lines = nullptr;
  size_t length = 0;
  EXPECT_EQ(lspcolor_lines_with_options(text.data(), text.size(), &given, &lines, &length), LSPCOLOR_OK);
  std::string result(lines == nullptr ? "" : std::string(lines, length));
  lspcolor_free(lines);
  return result;
}

TEST(CApi, PastStructsAreReadAsFarAsTheyGo) {
  const std::string text = "(setq a 1) ;| block\n|; \"s\"\n";
  auto expected = [&text](const Options& options) {
    const std::string whole = ConvertToPage(text, "x.lsp", "", options);
    const std::size_t start = whole.find("<PRE>\n") + 6;
    return whole.substr(start, whole.find("</PRE>\n") - start);
  };
  Options anyCase;
  anyCase.keywordCase = KeywordCase::any;
  Options blocks = anyCase;
  blocks.blockComments = true;
  if (sizeof(OptionsWithKeywords) < sizeof(OptionsWithBlockComments)) {
    // Where block_comments did not go into the first struct's padding
    // (32-bit machines): that padding is never read.
    EXPECT_EQ(LinesFromPastStruct(text, OptionsWithKeywords{sizeof(OptionsWithKeywords), nullptr, 1}), expected(anyCase));
  }
  EXPECT_EQ(LinesFromPastStruct(text, OptionsWithBlockComments{sizeof(OptionsWithBlockComments), nullptr, 1, 1}),
            expected(blocks));
  EXPECT_EQ(LinesFromPastStruct(text, OptionsWithBlockComments{sizeof(OptionsWithBlockComments), nullptr, 1, 0}),
            expected(anyCase));
  // The syntax member that follows is never read from its padding or past it.
  EXPECT_EQ(LinesFromPastStruct(text, OptionsWithLineNumbers{sizeof(OptionsWithLineNumbers), nullptr, 1, 1, nullptr,
                                                             nullptr, 0}),
            expected(blocks));
}

}  // namespace
}  // namespace lspcolor::testing
