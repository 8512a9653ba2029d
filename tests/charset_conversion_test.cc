// The system's converter behind platform::ConvertToUtf8 (iconv on POSIX,
// the code-page functions on Windows): each label read as the encoding a
// browser reads it as, and bytes that are no text in the set refused.
#include <gtest/gtest.h>

#include <string>

#include "command/platform.h"

namespace lspcolor::platform {
namespace {

TEST(ConvertToUtf8, EachLabelAsABrowserReadsIt) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"windows-1252", "Stra\xDF" "e \x80", "Stra\xC3\x9F" "e \xE2\x82\xAC"},
      // latin1, iso-8859-1 and ascii are windows-1252: 0x80 is the euro sign.
      {"latin1", "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"},
      {"ISO-8859-1", "\x80", "\xE2\x82\xAC"},
      {"ascii", "\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},
      {"iso-8859-2", "\xB1", "\xC4\x85"},
      {"windows-1251", "\xC0\xE1", "\xD0\x90\xD0\xB1"},
      {"koi8-r", "\xC1", "\xD0\xB0"},
      {"ibm866", "\x80", "\xD0\x90"},
      {"shift_jis", "\x82\xA0", "\xE3\x81\x82"},
      {"gbk", "\xC4\xE3", "\xE4\xBD\xA0"},
      {"utf-8", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"windows-1252", "", ""},
  };
  for (const Case& c : cases) {
    std::string utf8 = "left over";
    EXPECT_TRUE(ConvertToUtf8(c.label, c.bytes, utf8)) << c.label;
    EXPECT_EQ(utf8, c.utf8) << c.label;
  }
  // Longer than one round of the converter's buffer.
  const std::string many(10000, '\xE9');
  std::string utf8;
  ASSERT_TRUE(ConvertToUtf8("windows-1252", many, utf8));
  EXPECT_EQ(utf8.size(), 20000u);
  EXPECT_EQ(utf8.substr(19998), "\xC3\xA9");
}

TEST(ConvertToUtf8, RefusesWhatIsNoTextInTheSetAndSetsItCannotName) {
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"shift_jis", "a\x82 z"},     // a lead byte whose trail is none
      {"shift_jis", "\x82"},        // a lead byte without its trail
      {"utf-8", "caf\xE9"},         // no UTF-8
      {"x-user-defined", "\x80"},   // a label no system converter knows
      {"replacement", "x"},         // the standard's refusal, no set
      {"no-such-set", "x"},
      {"", "x"},
  };
  for (const Case& c : cases) {
    std::string utf8;
    EXPECT_FALSE(ConvertToUtf8(c.label, c.bytes, utf8)) << c.label;
  }
}

}  // namespace
}  // namespace lspcolor::platform
