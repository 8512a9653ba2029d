// The settings table: each setting's values as the command's environment,
// the C interface and the module take them, since all of them ask it.
#include "driver/settings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "driver/page_settings.h"
#include "lib/lspcolor.h"

namespace lspcolor {
namespace {

using namespace std::string_view_literals;

struct ValueCase {
  const char* setting;
  std::string_view value;
  bool taken;
};

// Every value the table is checked with; the empty value of keywords is
// refused by the table, though the environment takes it for unset.
constexpr ValueCase kValues[] = {
    {"charset", "", true},
    {"charset", "auto", true},
    {"charset", "utf-8", true},
    {"charset", "windows-1252", true},
    {"charset", "shift_jis", true},
    {"charset", "Shift_JIS", true},  // any case, declared as given
    {"charset", "iso_8859-1:1987", true},
    {"charset", "x-mac.roman:1", false},  // shaped like a label, known to no browser
    {"charset", "none", false},
    {"charset", "x", false},
    {"charset", "-", false},
    {"charset", "utf-16le", false},  // a page of bytes is never UTF-16
    {"charset", "iso-2022-kr", false},  // shown as one replacement character
    {"charset", "AUTO", true},  // auto in any case
    {"charset", "utf 8", false},
    {"charset", " utf-8", false},
    {"charset", "utf-8\"><script>", false},
    {"charset", "utf-8\0\"><script>"sv, false},
    {"charset", "caf\xC3\xA9", false},
    {"keywords", "exact", true},
    {"keywords", "any-case", true},
    {"keywords", "ANY-CASE", false},
    {"keywords", "any", false},
    {"keywords", "any-case ", false},
    {"keywords", "", false},
    {"keywords", "any-case\0x"sv, false},
    {"blockComments", "off", true},
    {"blockComments", "on", true},
    {"blockComments", "ON", false},
    {"blockComments", "yes", false},
    {"blockComments", "1", false},
    {"blockComments", "on ", false},
    {"blockComments", "", false},
};

TEST(Settings, AreNamedOnceWithTheCommandsVariables) {
  ASSERT_EQ(Settings().size(), 3u);
  EXPECT_STREQ(Settings()[0].name, "charset");  // checked first by the command
  EXPECT_STREQ(Settings()[1].name, "keywords");
  EXPECT_STREQ(Settings()[2].name, "blockComments");
  for (const Setting& setting : Settings()) {
    // The tests' environment helper derives the variable from the name so:
    // capitals, a "_" before each capital of the name.
    std::string variable = "LSPCOLOR_";
    for (const char* c = setting.name; *c != '\0'; ++c) {
      if (std::isupper(static_cast<unsigned char>(*c))) variable.push_back('_');
      variable.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
    }
    EXPECT_EQ(setting.variable, variable);
    EXPECT_EQ(FindSetting(setting.name), &setting);
    EXPECT_NE(std::string_view(setting.refusal).find("neither "), std::string_view::npos);
  }
  for (std::string_view unknown : {"charSet"sv, "keyword"sv, ""sv, "charset "sv, "LSPCOLOR_CHARSET"sv}) {
    EXPECT_EQ(FindSetting(unknown), nullptr) << unknown;
  }
}

TEST(Settings, TakeWhatTheyAllowAndLeaveTheOptionsAloneOtherwise) {
  for (const ValueCase& row : kValues) {
    SCOPED_TRACE(std::string(row.setting) + " = '" + std::string(row.value) + "'");
    for (const bool blockCommentsBefore : {false, true}) {
      const Options before{"windows-1252", KeywordCase::any, blockCommentsBefore};
      Options options = before;
      EXPECT_EQ(FindSetting(row.setting)->take(row.value, options), row.taken);
      Options expected = before;
      if (row.taken && row.setting == "charset"sv) expected.charset = row.value;
      if (row.taken && row.setting == "keywords"sv) {
        expected.keywordCase = row.value == "any-case" ? KeywordCase::any : KeywordCase::exact;
      }
      if (row.taken && row.setting == "blockComments"sv) expected.blockComments = row.value == "on";
      EXPECT_EQ(options.charset, expected.charset);
      EXPECT_EQ(options.keywordCase, expected.keywordCase);
      EXPECT_EQ(options.blockComments, expected.blockComments);
    }
  }
}

// The C interface's charset is the table's: checked directly and through
// a conversion with the value as lspcolor_options holds it.
TEST(Settings, AreTheCInterfacesCharsets) {
  for (const ValueCase& row : kValues) {
    if (row.setting != "charset"sv) continue;
    SCOPED_TRACE(std::string(row.value));
    EXPECT_EQ(lspcolor_is_charset_setting(row.value.data(), row.value.size()) != 0, row.taken);
    if (row.value.find('\0') != std::string_view::npos) continue;  // a C string can't hold it
    const std::string value(row.value);
    const lspcolor_options options = {sizeof(lspcolor_options), value.c_str(), 0, 0};
    char* page = nullptr;
    size_t length = 0;
    const lspcolor_status status = lspcolor_page_with_options("x", 1, "x", 1, nullptr, 0, &options, &page, &length);
    EXPECT_EQ(status, row.taken ? LSPCOLOR_OK : LSPCOLOR_INVALID_ARGUMENT);
    lspcolor_free(page);
  }
}

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s(name_, value ? value->c_str() : "");
#else
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
#endif
  }
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Settings, AreWhatTheCommandReadsFromItsEnvironment) {
  for (const ValueCase& row : kValues) {
    if (row.value.empty() || row.value.find('\0') != std::string_view::npos) continue;  // not a variable's value
    SCOPED_TRACE(std::string(row.setting) + " = '" + std::string(row.value) + "'");
    const Setting* const setting = FindSetting(row.setting);
    ScopedVariable charset("LSPCOLOR_CHARSET", std::nullopt);
    ScopedVariable keywords("LSPCOLOR_KEYWORDS", std::nullopt);
    ScopedVariable blockComments("LSPCOLOR_BLOCK_COMMENTS", std::nullopt);
    ScopedVariable given(setting->variable, std::string(row.value));
    const PageSettings read = ReadPageSettings();
    EXPECT_EQ(read.refused, row.taken ? nullptr : setting);
    Options expected;
    if (row.taken) {
      setting->take(row.value, expected);
    }
    EXPECT_EQ(read.options.charset, expected.charset);
    EXPECT_EQ(read.options.keywordCase, expected.keywordCase);
    EXPECT_EQ(read.options.blockComments, expected.blockComments);
    if (!row.taken) {
      EXPECT_EQ(std::string_view(read.badValue), row.value);
    }
  }
}

TEST(Settings, AreReadInTheirOrderAndEmptyIsUnset) {
  {
    ScopedVariable charset("LSPCOLOR_CHARSET", "utf 8");
    ScopedVariable keywords("LSPCOLOR_KEYWORDS", "yes");
    EXPECT_EQ(ReadPageSettings().refused, FindSetting("charset"));
  }
  {
    ScopedVariable charset("LSPCOLOR_CHARSET", "");
    ScopedVariable keywords("LSPCOLOR_KEYWORDS", "");
    const PageSettings read = ReadPageSettings();
    EXPECT_EQ(read.refused, nullptr);
    EXPECT_TRUE(read.options.charset.empty());
    EXPECT_EQ(read.options.keywordCase, KeywordCase::exact);
  }
}

}  // namespace
}  // namespace lspcolor
