// What the page declares and how it writes its name and background, for
// each kind of text and charset setting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/page.h"

namespace lspcolor {
namespace {

// Makes a whole page in memory and returns its lines without their line ends. The lines are copied
// into strings because the buffer they are cut from ends with this call. A failed page is reported
// with EXPECT, as ASSERT can't be used in a function that returns a value.
std::vector<std::string> PageLinesOf(const FileText& text, std::string_view name, std::string_view background,
                                     std::string_view charset) {
  Options options;
  options.charset = charset;
  ByteBuffer page;
  EXPECT_TRUE(PageInMemory(text, name, background, options, page));
  std::vector<std::string> lines;
  for (std::string_view rest = page.view(); !rest.empty();) {
    const std::size_t end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return lines;
}

// Left open: a test adds the charset's name and the closing "\">".
const std::string kMeta = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=";

// The rows fix one rule. References are used when a charset is set, the page does not declare
// UTF-8, and the name is valid UTF-8; otherwise the bytes stay as given. A set label is declared
// as typed, GBK or UTF8, while auto declares utf-8 or nothing.
TEST(PageNames, FollowTheDeclarationOnceACharsetIsSet) {
  const std::string utf8Name = "chhtext-\xE6\x89\xB9.lsp";  // 批
  const std::string references = "chhtext-&#x6279;.lsp";
  // The same letter in two sets. C5 FA is not valid UTF-8, so auto finds nothing to declare for
  // this text, while the next one gets utf-8.
  const std::string gbkText = "(princ \"\xC5\xFA\")\n";
  const std::string utf8Text = "(princ \"\xE6\x89\xB9\")\n";
  const struct {
    const char* comment;
    // The second argument marks text that came from UTF-16; its bytes are given here as UTF-8
    // already, so the page declares utf-8 over any setting.
    FileText text;
    std::string name;
    std::string charset;
    std::string declared;  // empty: no META line
    std::string shown;     // the name as title, heading and background
  } cases[] = {
      {"no setting: the bytes as given", gbkText, utf8Name, "", "", utf8Name},
      {"no setting, a name in no set: as given", gbkText, "caf\xE9.lsp", "", "", "caf\xE9.lsp"},
      {"gbk: references", gbkText, utf8Name, "gbk", "gbk", references},
      {"GBK as typed: references", gbkText, utf8Name, "GBK", "GBK", references},
      {"windows-1252, a French name", "x\n", "Personnalis\xC3\xA9.lsp", "windows-1252", "windows-1252",
       "Personnalis&#xE9;.lsp"},
      {"auto on 8-bit text declares nothing: references", gbkText, utf8Name, "auto", "", references},
      {"auto on UTF-8: UTF-8", utf8Text, utf8Name, "auto", "utf-8", utf8Name},
      {"AUTO on UTF-8: UTF-8", utf8Text, utf8Name, "AUTO", "utf-8", utf8Name},
      {"a UTF-8 label in another spelling: UTF-8", utf8Text, utf8Name, "UTF8", "UTF8", utf8Name},
      {"a setting, a name that is no UTF-8: as given", gbkText, "\xC5\xFA.lsp", "gbk", "gbk", "\xC5\xFA.lsp"},
      {"UTF-16 without a setting: utf-8", FileText(utf8Text, true), utf8Name, "", "utf-8", utf8Name},
      {"UTF-16 declares utf-8 whatever the setting", FileText(utf8Text, true), utf8Name, "windows-1252", "utf-8",
       utf8Name},
      {"UTF-16 with auto", FileText(utf8Text, true), utf8Name, "auto", "utf-8", utf8Name},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    const std::vector<std::string> lines = PageLinesOf(row.text, row.name, row.name, row.charset);
    // The title follows <HTML> and <HEAD>, or the META line when there is one. With nothing
    // declared, finding the title at 2 also proves that no META line was written.
    std::size_t at = 2;
    if (!row.declared.empty()) {
      EXPECT_EQ(lines.at(at++), kMeta + row.declared + "\">");
    }
    EXPECT_EQ(lines.at(at), "<TITLE>" + row.shown + "</TITLE>");
    EXPECT_EQ(lines.at(at + 2), "<BODY BACKGROUND=\"" + row.shown + "\">");
    EXPECT_EQ(lines.at(at + 3), "<CENTER><H1>" + row.shown + "</H1></CENTER>");
    Options options;
    options.charset = row.charset;
    // PageCharset must name what the page's META line declares, and be empty when there is none.
    EXPECT_EQ(PageCharset(options, row.text), row.declared);
  }
}

// A page in class markup writes its background as a CSS string: with its
// letters as code point escapes where the name is written as references.
TEST(PageNames, TheClassPagesBackgroundFollowsTheDeclarationToo) {
  // In CSS a blank ends a code point escape and belongs to it, so that a hex digit after it isn't
  // read as part of the number. The accented letter becomes "\e9 " and the name's own blank
  // follows, hence two blanks in the expected rule; the blank before ".png" is only the end of
  // "\6279 ".
  const std::string background = "Personnalis\xC3\xA9 \xE6\x89\xB9.png";
  const struct {
    const char* comment;
    std::string charset;
    std::string rule;
  } cases[] = {
      {"no setting is auto in class markup: on 8-bit text, escapes", "", "Personnalis\\e9  \\6279 .png"},
      {"windows-1252: the letters as escapes", "windows-1252", "Personnalis\\e9  \\6279 .png"},
      {"auto on 8-bit text declares nothing: escapes", "auto", "Personnalis\\e9  \\6279 .png"},
      {"a UTF-8 label: the bytes as given", "utf-8", background},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    Options options;
    options.charset = row.charset;
    options.markup = Markup::classes;
    ByteBuffer page;
    ASSERT_TRUE(PageInMemory(FileText("(princ \"\xC5\xFA\")\n"), "x.lsp", background, options, page));
    const std::string expected = "\nbody { background-image: url(\"" + row.rule + "\"); }\n";
    EXPECT_NE(page.view().find(expected), std::string_view::npos) << page.view().substr(0, 300);
  }
  // A background that is no UTF-8 stays as given, whatever the setting.
  Options options;
  options.charset = "windows-1252";
  options.markup = Markup::classes;
  ByteBuffer page;
  ASSERT_TRUE(PageInMemory(FileText("x\n"), "x.lsp", "caf\xE9.png", options, page));
  EXPECT_NE(page.view().find("url(\"caf\xE9.png\")"), std::string_view::npos);
}

// The bound the module has its memory by holds for every form of name.
TEST(PageNames, NoPageOutgrowsItsBound) {
  // Each kind of growth is in here: letters of four, two and three bytes and two reserved
  // characters. As references these 11 bytes become 9 + 6 + 8 + 5 + 6 = 34.
  const std::string name = "\xF0\x9F\x98\x80\xC3\xA9\xE6\x89\xB9&\"";
  for (const char* charset : {"", "l1", "auto", "utf-8"}) {
    // Form 0 is plain text, 1 is text from UTF-16 and 2 is class markup, so each charset is tried
    // with all three.
    for (const int form : {0, 1, 2}) {
      const bool utf16 = form == 1;
      // Made anew each round, or the class markup of form 2 would carry over.
      Options options;
      options.charset = charset;
      if (form == 2) options.markup = Markup::classes;
      const FileText text("(x)\n", utf16);
      ByteBuffer page;
      ASSERT_TRUE(PageInMemory(text, name, name, options, page));
      const std::string_view shown = name;
      // The bound may be larger than the page but not smaller, and it must be asked with the same
      // text, names and options as the page was made from.
      EXPECT_LE(page.size, PageSizeBound(text, &shown, name, options)) << charset << form;
    }
  }
}

}  // namespace
}  // namespace lspcolor
