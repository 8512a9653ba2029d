// The settings table: each setting's values as the command's environment,
// the C interface and the module take them, since all of them ask it.
#include "text/settings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "command/page_settings.h"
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
    {"syntax", "classic", true},
    {"syntax", "autolisp", true},
    {"syntax", "dcl", true},
    {"syntax", "DCL", false},
    {"syntax", "AutoLISP", false},
    {"syntax", "lisp", false},
    {"syntax", "autolisp ", false},
    {"syntax", "", false},
    {"markup", "font", true},
    {"markup", "class", true},
    {"markup", "CLASS", false},
    {"markup", "classes", false},
    {"markup", "class ", false},
    {"markup", "", false},
    {"palette", "auto", true},
    {"palette", "light", true},
    {"palette", "dark", true},
    {"palette", "classic", true},
    {"palette", "Dark", false},
    {"palette", "darker", false},
    {"palette", "dark\0x"sv, false},
    {"lineNumbers", "off", true},
    {"lineNumbers", "on", true},
    {"lineNumbers", "yes", false},
    {"lineNumbers", "1", false},
    {"lineNumbers", "ON", false},
    {"idPrefix", "", true},
    {"idPrefix", "b", true},
    {"idPrefix", "block-2_", true},
    {"idPrefix", "Z999999999999999999999999999999999999999999999999999999999999999", true},  // 64 bytes, the longest
    {"idPrefix", "Z9999999999999999999999999999999999999999999999999999999999999999", false},
    {"idPrefix", "2b", false},
    {"idPrefix", "-b", false},
    {"idPrefix", "_b", false},
    {"idPrefix", "a b", false},
    {"idPrefix", "a\"", false},
    {"idPrefix", "a:b", false},
    {"idPrefix", "a.b", false},
    {"idPrefix", "caf\xC3\xA9", false},
    {"idPrefix", "a\0b"sv, false},
};

// The environment variable of a setting: LSPCOLOR_ and its name in
// capitals, a word break of the name as "_" (lineNumbers:
// LSPCOLOR_LINE_NUMBERS), as the tests' environment helper makes it.
std::string VariableOf(std::string_view name) {
  std::string variable = "LSPCOLOR_";
  for (char c : name) {
    if (std::isupper(static_cast<unsigned char>(c))) variable.push_back('_');
    variable.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return variable;
}

// Each setting's member of the options, as text, to compare options whole.
std::string Shown(const Options& options) {
  return std::string(options.charset) + "|" + std::to_string(static_cast<int>(options.keywordCase)) + "|" +
         std::to_string(options.blockComments) + "|" + std::to_string(static_cast<int>(options.markup)) + "|" + std::to_string(static_cast<int>(options.palette)) +
         "|" + std::to_string(options.lineNumbers) + "|" + std::to_string(static_cast<int>(options.syntax)) + "|" +
         std::string(options.idPrefix);
}

TEST(Settings, AreNamedOnceWithTheCommandsVariables) {
  ASSERT_EQ(Settings().size(), 8u);
  EXPECT_STREQ(Settings()[0].name, "charset");  // checked first by the command
  EXPECT_STREQ(Settings()[1].name, "keywords");
  EXPECT_STREQ(Settings()[2].name, "blockComments");
  EXPECT_STREQ(Settings()[3].name, "markup");
  EXPECT_STREQ(Settings()[4].name, "palette");
  EXPECT_STREQ(Settings()[5].name, "lineNumbers");
  EXPECT_STREQ(Settings()[6].name, "syntax");
  EXPECT_STREQ(Settings()[7].name, "idPrefix");
  EXPECT_EQ(VariableOf("lineNumbers"), "LSPCOLOR_LINE_NUMBERS");
  EXPECT_EQ(VariableOf("blockComments"), "LSPCOLOR_BLOCK_COMMENTS");
  for (const Setting& setting : Settings()) {
    EXPECT_EQ(setting.variable, VariableOf(setting.name));
    EXPECT_EQ(FindSetting(setting.name), &setting);
    const std::string_view refusal = setting.refusal;
    EXPECT_TRUE(refusal.starts_with("neither ") || refusal.starts_with("none of ") || refusal.starts_with("not "))
        << refusal;
  }
  for (std::string_view unknown :
       {"charSet"sv, "keyword"sv, ""sv, "charset "sv, "LSPCOLOR_CHARSET"sv, "linenumbers"sv, "line-numbers"sv}) {
    EXPECT_EQ(FindSetting(unknown), nullptr) << unknown;
  }
}

TEST(Settings, TakeWhatTheyAllowAndLeaveTheOptionsAloneOtherwise) {
  for (const ValueCase& row : kValues) {
    SCOPED_TRACE(std::string(row.setting) + " = '" + std::string(row.value) + "'");
    for (const bool blockCommentsBefore : {false, true}) {
    const Options before{"windows-1252", KeywordCase::any, blockCommentsBefore, Markup::classes, Palette::classic, true};
    Options options = before;
    EXPECT_EQ(FindSetting(row.setting)->take(row.value, options), row.taken);
    Options expected = before;
    if (row.taken) {
      const std::string_view setting = row.setting;
      if (setting == "charset") expected.charset = row.value;
      if (setting == "keywords") expected.keywordCase = row.value == "any-case" ? KeywordCase::any : KeywordCase::exact;
      if (setting == "blockComments") expected.blockComments = row.value == "on";
      if (setting == "markup") expected.markup = row.value == "class" ? Markup::classes : Markup::font;
      if (setting == "palette") {
        expected.palette = row.value == "light"  ? Palette::light
                           : row.value == "dark" ? Palette::dark
                           : row.value == "classic" ? Palette::classic
                                                    : Palette::automatic;
      }
      if (setting == "lineNumbers") expected.lineNumbers = row.value == "on";
      if (setting == "syntax") expected.syntax = row.value == "autolisp" ? Syntax::autolisp
                                                    : row.value == "dcl"    ? Syntax::dcl
                                                                            : Syntax::classic;
      if (setting == "idPrefix") expected.idPrefix = row.value;
    }
    EXPECT_EQ(Shown(options), Shown(expected));
    }
  }
}

// A palette other than auto, line numbers and an id prefix need class
// markup, an id prefix line numbers too; every other combination goes
// together.
TEST(Settings, ConflictWhenAPaletteOrLineNumbersLackClassMarkup) {
  const struct {
    Markup markup;
    Palette palette;
    bool lineNumbers;
    std::string_view idPrefix;
    const char* conflicting;  // null: none
    const char* needs;
  } cases[] = {
      {Markup::font, Palette::automatic, false, "", nullptr, nullptr},
      {Markup::font, Palette::light, false, "", "palette", "markup"},
      {Markup::font, Palette::dark, false, "", "palette", "markup"},
      {Markup::font, Palette::classic, false, "", "palette", "markup"},
      {Markup::font, Palette::automatic, true, "", "lineNumbers", "markup"},
      {Markup::font, Palette::dark, true, "", "palette", "markup"},  // the first the command reads
      {Markup::font, Palette::automatic, false, "b-", "idPrefix", "markup"},
      {Markup::font, Palette::automatic, true, "b-", "lineNumbers", "markup"},
      {Markup::classes, Palette::automatic, false, "", nullptr, nullptr},
      {Markup::classes, Palette::dark, false, "", nullptr, nullptr},
      {Markup::classes, Palette::classic, true, "", nullptr, nullptr},
      {Markup::classes, Palette::classic, true, "b-", nullptr, nullptr},
      {Markup::classes, Palette::automatic, false, "b-", "idPrefix", "lineNumbers"},
  };
  for (const auto& row : cases) {
    const Options options{"", KeywordCase::exact, false, row.markup, row.palette, row.lineNumbers, Syntax::classic,
                          row.idPrefix};
    SCOPED_TRACE(Shown(options));
    const Conflict conflict = FindConflict(options);
    if (row.conflicting == nullptr) {
      EXPECT_EQ(conflict.setting, nullptr);
      continue;
    }
    EXPECT_EQ(conflict.setting, FindSetting(row.conflicting));
    EXPECT_EQ(conflict.needs, FindSetting(row.needs));
    ASSERT_NE(conflict.neededValue, nullptr);
    // The value it needs is one the needed setting takes, and it lifts the
    // conflict, or leaves the next one.
    Options fixed = options;
    ASSERT_TRUE(conflict.needs->take(conflict.neededValue, fixed));
    if (const Conflict next = FindConflict(fixed); next.setting != nullptr) {
      ASSERT_TRUE(next.needs->take(next.neededValue, fixed));
    }
    EXPECT_EQ(FindConflict(fixed).setting, nullptr);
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
    const lspcolor_options options = {sizeof(lspcolor_options), value.c_str(), 0, 0, nullptr, nullptr, 0, nullptr, nullptr};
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
    // Class markup, so that a palette or line numbers alone go through.
    ScopedVariable markup("LSPCOLOR_MARKUP", "class");
    ScopedVariable palette("LSPCOLOR_PALETTE", std::nullopt);
    ScopedVariable lineNumbers("LSPCOLOR_LINE_NUMBERS", std::nullopt);
    ScopedVariable given(setting->variable, std::string(row.value));
    const PageSettings read = ReadPageSettings();
    EXPECT_EQ(read.refused, row.taken ? nullptr : setting);
    // Read in the table's order up to the first refusal: markup is class
    // unless the row's own value for it stands in its place.
    Options expected;
    for (const Setting& each : Settings()) {
      if (&each == setting) {
        if (!each.take(row.value, expected)) break;
      } else if (each.name == "markup"sv) {
        each.take("class", expected);
      }
    }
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
  {
    // A refused value is said before the settings are checked together.
    ScopedVariable palette("LSPCOLOR_PALETTE", "dark");
    ScopedVariable lineNumbers("LSPCOLOR_LINE_NUMBERS", "yes");
    const PageSettings read = ReadPageSettings();
    EXPECT_EQ(read.refused, FindSetting("lineNumbers"));
    EXPECT_EQ(read.conflict.setting, nullptr);
  }
  {
    ScopedVariable markup("LSPCOLOR_MARKUP", "");
    ScopedVariable palette("LSPCOLOR_PALETTE", "light");
    const PageSettings read = ReadPageSettings();
    EXPECT_EQ(read.refused, nullptr);
    EXPECT_EQ(read.conflict.setting, FindSetting("palette"));
    EXPECT_STREQ(read.conflictValue, "light");
  }
}

}  // namespace
}  // namespace lspcolor
