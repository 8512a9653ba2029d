// The class markup: each token as its kind's span, the block around the
// lines, line numbers, and the page frame with the stylesheet inlined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "convert/class_lines.h"
#include "text/charset.h"
#include "convert/class_page_frame.h"
#include "convert/page.h"
#include "convert/tokens.h"
#include "support/temp_dir.h"

namespace lspcolor::testing {
namespace {

using namespace std::string_literals;

Options ClassOptions(Palette palette = Palette::automatic, bool lineNumbers = false) {
  Options options;
  options.markup = Markup::classes;
  options.palette = palette;
  options.lineNumbers = lineNumbers;
  return options;
}

std::string Lines(std::string_view text, const Options& options) {
  ByteBuffer lines;
  EXPECT_TRUE(LinesInMemory(text, options, lines));
  return std::string(lines.view());
}

std::string Page(std::string_view text, std::string_view name, std::string_view background, const Options& options) {
  ByteBuffer page;
  EXPECT_TRUE(PageInMemory(text, name, background, options, page));
  return std::string(page.view());
}

TEST(ClassMarkup, EachKindHasItsClass) {
  const struct {
    TokenKind kind;
    std::string_view open;
  } cases[] = {
      {TokenKind::plain, ""},
      {TokenKind::keyword, "<span class=\"lsp-keyword\">"},
      {TokenKind::hash, "<span class=\"lsp-hash\">"},
      {TokenKind::comment, "<span class=\"lsp-comment\">"},
      {TokenKind::string, "<span class=\"lsp-string\">"},
      {TokenKind::number, "<span class=\"lsp-number\">"},
      {TokenKind::operatorSign, "<span class=\"lsp-operator\">"},
      {TokenKind::lineEnd, ""},
  };
  for (const auto& row : cases) EXPECT_EQ(SpanOpenFor(row.kind), row.open) << static_cast<int>(row.kind);
}

TEST(ClassMarkup, TheBlockStartsWithThePalettesClass) {
  EXPECT_EQ(BlockStartFor(Palette::automatic), "<pre class=\"lspcolor\"><code>");
  EXPECT_EQ(BlockStartFor(Palette::light), "<pre class=\"lspcolor lsp-light\"><code>");
  EXPECT_EQ(BlockStartFor(Palette::dark), "<pre class=\"lspcolor lsp-dark\"><code>");
  EXPECT_EQ(BlockStartFor(Palette::classic), "<pre class=\"lspcolor lsp-classic\"><code>");
}

constexpr std::string_view kStart = "<pre class=\"lspcolor\"><code>";
constexpr std::string_view kEnd = "</code></pre>\n";

TEST(ClassMarkup, TokensAsSpansLinesAsTheyAre) {
  const struct {
    const char* comment;
    std::string text;
    std::string lines;  // between the block's start and end
  } cases[] = {
      {"no text", "", ""},
      {"plain text alone", "abc", "abc\n"},
      {"a call", "(setq a 1)",
       "<span class=\"lsp-operator\">(</span><span class=\"lsp-keyword\">setq</span> a "
       "<span class=\"lsp-number\">1</span><span class=\"lsp-operator\">)</span>\n"},
      {"a hash sign", "#", "<span class=\"lsp-hash\">#</span>\n"},
      {"the page's entities in a comment", "; a<b & \"c\">",
       "<span class=\"lsp-comment\">; a&lt;b &amp; &quot;c&quot;&gt;</span>\n"},
      {"the entities of operators", "a<b>c",
       "a<span class=\"lsp-operator\">&lt;</span>b<span class=\"lsp-operator\">&gt;</span>c\n"},
      {"a string over three lines, closed at each line end", "\"ab\n\ncd\"",
       "<span class=\"lsp-string\">&quot;ab</span>\n\n<span class=\"lsp-string\">cd&quot;</span>\n"},
      {"a carriage return before a line feed goes with it", "a\r\nb\r\n", "a\nb\n"},
      {"a lone carriage return stays", "a\rb", "a\rb\n"},
      {"empty lines: each line end its own token", "\n\n", "\n\n"},
      {"8-bit bytes as they are", "\"caf\xE9\"", "<span class=\"lsp-string\">&quot;caf\xE9&quot;</span>\n"},
      {"the text ends at its first NUL", "a\0b"s, "a\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    EXPECT_EQ(Lines(row.text, ClassOptions()), std::string(kStart) + row.lines + std::string(kEnd));
  }
}

TEST(ClassMarkup, LineNumbersMakeEachLineItsOwnSpan) {
  const auto line = [](int number, const std::string& code) {
    const std::string n = std::to_string(number);
    return "<span class=\"lsp-line\" id=\"L" + n + "\"><a href=\"#L" + n + "\" data-line=\"" + n + "\" aria-label=\"Line " + n +
           "\"></a>" + code + "</span>\n";
  };
  const struct {
    const char* comment;
    std::string text;
    std::string lines;
  } cases[] = {
      {"no text, no line", "", ""},
      {"one line without a line feed", "x", line(1, "x")},
      {"one line with one", "x\n", line(1, "x")},
      {"empty lines are numbered too", "\n\na", line(1, "") + line(2, "") + line(3, "a")},
      {"a comment, then a string over two lines", "; c\n\"a\nb\"\r\n",
       line(1, "<span class=\"lsp-comment\">; c</span>") + line(2, "<span class=\"lsp-string\">&quot;a</span>") +
           line(3, "<span class=\"lsp-string\">b&quot;</span>")},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    EXPECT_EQ(Lines(row.text, ClassOptions(Palette::dark, true)),
              std::string(BlockStartFor(Palette::dark)) + row.lines + std::string(kEnd));
  }
  std::string start;
  AppendLineStart(start, "", 100000);
  EXPECT_EQ(start,
            "<span class=\"lsp-line\" id=\"L100000\"><a href=\"#L100000\" data-line=\"100000\" "
            "aria-label=\"Line 100000\"></a>");
  // A prefix goes before the id and the anchor, not the number shown.
  start.clear();
  AppendLineStart(start, "b2-", 7);
  EXPECT_EQ(start, "<span class=\"lsp-line\" id=\"b2-L7\"><a href=\"#b2-L7\" data-line=\"7\" aria-label=\"Line 7\"></a>");
}

// The text read back from class markup, and each byte's kind by the span
// it stands in; also whether any element stayed open over a line end.
struct ReadBack {
  std::string text;
  std::vector<TokenKind> kinds;
  std::string problem;
};

ReadBack ReadClassLines(std::string_view lines) {
  ReadBack back;
  const std::string_view start = kStart;
  if (!lines.starts_with(start) || !lines.ends_with(kEnd)) return {{}, {}, "no block around the lines"};
  lines = lines.substr(start.size(), lines.size() - start.size() - kEnd.size());
  TokenKind kind = TokenKind::plain;
  int open = 0;
  for (std::size_t at = 0; at < lines.size();) {
    if (lines[at] == '<') {
      const std::size_t end = lines.find('>', at) + 1;
      const std::string_view tag = lines.substr(at, end - at);
      at = end;
      if (tag == "</span>") {
        --open;
        kind = TokenKind::plain;
        continue;
      }
      ++open;
      for (int k = 1; k <= static_cast<int>(TokenKind::operatorSign); ++k) {
        if (tag == SpanOpenFor(static_cast<TokenKind>(k))) kind = static_cast<TokenKind>(k);
      }
      if (kind == TokenKind::plain) return {{}, {}, "an unknown tag " + std::string(tag)};
      continue;
    }
    char byte = lines[at];
    std::size_t length = 1;
    for (char reserved : {'&', '<', '>', '"'}) {
      const std::string_view entity = EntityFor(reserved);
      if (lines.substr(at).starts_with(entity)) {
        byte = reserved;
        length = entity.size();
      }
    }
    if (byte == '\n' && open != 0) return {{}, {}, "an element open at a line end"};
    back.text.push_back(byte);
    back.kinds.push_back(byte == '\n' ? TokenKind::lineEnd : kind);
    at += length;
  }
  return back;
}

// Every byte in the span of the kind its token has, and every line closed:
// for texts of every byte value and for the real files.
void ExpectTheTokensKinds(std::string_view text) {
  const std::string_view bytes = text.substr(0, text.find('\0'));
  const ReadBack back = ReadClassLines(Lines(text, ClassOptions()));
  ASSERT_EQ(back.problem, "");
  std::string expectedText;
  std::vector<TokenKind> expectedKinds;
  ForEachToken(bytes, Options{}, [&](const Token& token) {
    std::string_view run = bytes.substr(token.start, token.length);
    if (token.kind == TokenKind::lineEnd) run = "\n";
    expectedText.append(run);
    expectedKinds.insert(expectedKinds.end(), run.size(), token.kind);
  });
  if (!expectedText.empty() && !expectedText.ends_with('\n')) {
    expectedText.push_back('\n');
    expectedKinds.push_back(TokenKind::lineEnd);
  }
  ASSERT_EQ(back.text, expectedText);
  EXPECT_TRUE(back.kinds == expectedKinds);
}

// The block as a rendering of the tokens alone, one span per token: what
// the sink that writes spans as the highlighter goes must give, byte for
// byte.
std::string TokensAsSpans(std::string_view text, const Options& options) {
  const std::string_view bytes = text.substr(0, text.find('\0'));
  std::string out(BlockStartFor(options.palette));
  std::uint64_t lines = 0;
  bool inLine = false;
  auto endLine = [&] {
    if (options.lineNumbers) out.append("</span>");
    out.push_back('\n');
    inLine = false;
  };
  for (const Token& token : TokensOf(bytes, options)) {
    if (!inLine && options.lineNumbers) AppendLineStart(out, options.idPrefix, ++lines);
    inLine = true;
    if (token.kind == TokenKind::lineEnd) {
      endLine();
      continue;
    }
    const std::string_view open = SpanOpenFor(token.kind);
    out.append(open);
    AppendEscaped(out, bytes.substr(token.start, token.length));
    if (!open.empty()) out.append("</span>");
  }
  if (inLine) endLine();
  // Appended: GCC 12 warns wrongly (-Wrestrict) on "+" here.
  return out.append(kEnd);
}

// The block against the tokens' rendering, with every setting that changes
// the markup.
void ExpectTheTokensAsSpans(std::string_view text) {
  for (const bool lineNumbers : {false, true}) {
    for (const bool blockComments : {false, true}) {
      Options options = ClassOptions(lineNumbers ? Palette::dark : Palette::automatic, lineNumbers);
      options.blockComments = blockComments;
      // Counted on in place, the numbers keep the prefix before them.
      if (lineNumbers && blockComments) options.idPrefix = "block-2_";
      options.keywordCase = blockComments ? KeywordCase::any : KeywordCase::exact;
      ASSERT_EQ(Lines(text, options), TokensAsSpans(text, options))
          << "lineNumbers " << lineNumbers << ", blockComments " << blockComments;
    }
  }
}

TEST(ClassMarkup, TheSpansAreTheTokens) {
  // Every class of byte, entities, CR and LF, block comment marks, 8-bit
  // and UTF-8 bytes, between one another at random.
  const std::string alphabet = "aAfFxX_z09;;|\"\\#&<>()'. \t\r\n\n\xC3\xA9\xE9\x01";
  std::mt19937 random(20261225);
  for (int sample = 0; sample < 2000; ++sample) {
    std::string text(1 + random() % 120, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(text);
    ExpectTheTokensAsSpans(text);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Lines far longer than a block, of each kind: written in parts.
  for (const std::string& text : {std::string(70000, '(') + "\n" + std::string(70000, '"'),
                                  ";|" + std::string(100000, '<') + "\n|;" + std::string(80000, 'x'),
                                  std::string(150000, '1') + " " + std::string(90000, '#'),
                                  std::string(2047, ' ') + "; c&d\n" + std::string(2046, '(') + "\"s<t\" x"}) {
    ExpectTheTokensAsSpans(text);
  }
  // Numbers of one digit to five, and every carry between.
  std::string lines;
  for (int line = 1; line <= 10001; ++line) lines.append(line % 7 == 0 ? "\n" : "(a \"b\n");
  ExpectTheTokensAsSpans(lines);
}

TEST(ClassMarkup, EveryByteInItsTokensSpan) {
  std::string everyByte;
  for (int c = 1; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
  const std::string cases[] = {
      everyByte,
      everyByte + "\n\"" + everyByte + "\n;" + everyByte,
      "(defun c:x (/ a) (setq a \"multi\nline\") ; note\r\n  (princ #) 1.5e3)\n",
      std::string(70000, '(') + "\n" + std::string(70000, '"'),
  };
  for (const std::string& text : cases) ExpectTheTokensKinds(text);
}

TEST(ClassMarkup, RealAutoLispFiles) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lsp") continue;
    ++files;
    SCOPED_TRACE(entry.path().string());
    const std::string text = ReadFileBytes(entry.path());
    ExpectTheTokensKinds(text);
    ExpectTheTokensAsSpans(text);
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(files, 0);
}

// A write that fails at a line end (memory for the result that can't be
// had, a full disk) fails the block, wherever that line end is: the block
// is never reported whole when cut, and nothing is written after.
TEST(ClassMarkup, AFailureAtALineEndFailsTheBlock) {
  const std::string text = "(setq a 1) ; one\n\"two\nlines\"\n#three";
  static std::size_t lineEnds;     // the line ends written so far
  static std::size_t failAt;       // the line end whose write fails
  static std::size_t writesAfter;  // writes asked for after that
  constexpr std::size_t kLineEnds = 5;  // four lines, then the block's end
  for (bool lineNumbers : {false, true}) {
    // failAt 0: no failure, every line end written.
    for (failAt = 0; failAt <= kLineEnds; ++failAt) {
      SCOPED_TRACE(::testing::Message() << "line numbers " << lineNumbers << ", line end " << failAt);
      lineEnds = 0;
      writesAfter = 0;
      Output output;
      output.write = [](std::string_view part) {
        if (failAt > 0 && lineEnds >= failAt) ++writesAfter;
        if (part.ends_with('\n') && ++lineEnds == failAt) return ENOMEM;
        return 0;
      };
      const bool written = WriteClassBlock(text, ClassOptions(Palette::automatic, lineNumbers), output);
      EXPECT_EQ(written, failAt == 0);
      EXPECT_EQ(output.error, failAt == 0 ? 0 : ENOMEM);
      EXPECT_EQ(lineEnds, failAt == 0 ? kLineEnds : failAt);
      EXPECT_EQ(writesAfter, 0u);
    }
  }
}

// A token longer than a block goes out in blocks: no write past one, and
// the bytes as if written at once.
TEST(ClassMarkup, ALongTokenGoesOutInBlocks) {
  std::string text = ";";
  text.append(300000, '<').append("\n").append(200000, 'x');
  static std::string bytes;
  static std::size_t largestWrite;
  bytes.clear();
  largestWrite = 0;
  Output output;
  output.write = [](std::string_view part) {
    bytes.append(part);
    largestWrite = std::max(largestWrite, part.size());
    return 0;
  };
  // Reserved as the conversion in memory does: the line never outgrows it.
  output.line.reserve(kOutputBlockSize + kMostPastEnough);
  const std::size_t reserved = output.line.capacity();
  ASSERT_TRUE(WriteClassBlock(text, ClassOptions(Palette::automatic, true), output));
  EXPECT_LE(largestWrite, kOutputBlockSize);
  EXPECT_EQ(bytes, Lines(text, ClassOptions(Palette::automatic, true)));
  EXPECT_EQ(output.line.capacity(), reserved);
}

// The bound the module has all its memory by holds for the worst texts.
TEST(ClassMarkup, SizeBoundHolds) {
  const std::string cases[] = {
      "", "\n", std::string(5000, '\n'), std::string(5000, '"'), "1(1(1(1(1(1(1(1(", "(\"(\"(\"(\"", "#(#(#(#(",
      std::string(3000, ';') + "\n" + std::string(3000, '&'),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    for (bool lineNumbers : {false, true}) {
      const std::uint64_t bound = PageSizeBound(text, nullptr, {}, ClassOptions(Palette::classic, lineNumbers));
      EXPECT_GE(bound, Lines(text, ClassOptions(Palette::classic, lineNumbers)).size());
      Options options = ClassOptions(Palette::classic, lineNumbers);
      options.charset = kCharsetAuto;
      const std::string nuls(300, '\0');
      for (const std::string_view name : {std::string_view("a\"<>&.lsp"), std::string_view(nuls)}) {
        const std::string_view background = "b\"<>\\.png";
        EXPECT_GE(PageSizeBound(text, &name, background, options), Page(text, name, background, options).size());
      }
    }
  }
}

// The bounds the module has all its memory by, pinned: a bound that grows
// still holds, and only moves where the module refuses. The block's is made
// of its tags (40 and 13 bytes and a line end), each line at its longest (a
// line start of 79 bytes and four 20-digit numbers, its close and line
// end: 167) and each byte at its longest (a span of its own around an
// entity). The frame's is exact where every byte of the names and the
// background is at its longest (a NUL, a quote) and no charset is declared.
TEST(ClassMarkup, SizeBoundsArePinned) {
  constexpr std::uint64_t kTags = 40 + 13 + 1;
  constexpr std::uint64_t kLongestLine = 79 + 4 * 20 + 7 + 1;
  constexpr std::uint64_t kLongestByte = kLongestSpanOpen + 6 + 7;
  EXPECT_EQ(ClassBlockSizeBound("", Syntax::classic, ""), kTags + kLongestLine);
  EXPECT_EQ(ClassBlockSizeBound("", Syntax::classic, ""), 221u);  // as the markup stands today
  EXPECT_EQ(ClassBlockSizeBound(" ", Syntax::classic, ""), kTags + kLongestLine + kLongestByte);
  EXPECT_EQ(ClassBlockSizeBound("\n\n", Syntax::classic, ""), kTags + 3 * kLongestLine + 2 * kLongestByte);
  EXPECT_EQ(ClassBlockSizeBound(std::string(1000, 'x'), Syntax::classic, ""), kTags + kLongestLine + 1000 * kLongestByte);

  const std::string nuls(7, '\0');
  const std::string quotes(5, '"');
  const struct {
    std::string_view name;
    std::string_view background;
  } frames[] = {{"", ""}, {nuls, ""}, {"", quotes}, {nuls, quotes}};
  for (const auto& frame : frames) {
    SCOPED_TRACE(::testing::Message() << frame.name.size() << " NULs, " << frame.background.size() << " quotes");
    for (const std::string_view text : {"", "(car x)\n"}) {
      // The class page declares utf-8 for text in UTF-8 by default; the
      // classic palette's classes on the body are the longest.
      const Options options = ClassOptions(Palette::classic, true);
      const std::uint64_t written = Page(text, frame.name, frame.background, options).size() - Lines(text, options).size();
      // (Its label counted at an entity a byte, as the bound counts one.)
      constexpr std::uint64_t kLabelAllowance = (kLongestEntity - 1) * std::string_view("utf-8").size();
      EXPECT_EQ(ClassFrameSizeBound(frame.name, frame.background, "utf-8"), written + kLabelAllowance);
      // The page's bound is the two together, for a page of any length.
      const std::string_view name = frame.name;
      EXPECT_EQ(PageSizeBound(text, &name, frame.background, options),
                ClassBlockSizeBound(text, Syntax::classic, "") + written + kLabelAllowance);
    }
  }
  // A declared label is counted at an entity a byte (a label has none).
  EXPECT_EQ(ClassFrameSizeBound("", "", "utf-8"),
            ClassFrameSizeBound("", "", "") + std::string_view("<meta charset=\"\">").size() + 1 + 6 * 5);
}

TEST(ClassMarkup, CssStringsHoldAnyValue) {
  const struct {
    std::string value;
    std::string escaped;
  } cases[] = {
      {"a.png", "a.png"},
      {"a b/c-d_e:f?g=h%20", "a b/c-d_e:f?g=h%20"},
      {"\")}</style><script>", "\\22 )}\\3c /style\\3e \\3c script\\3e "},
      {"x'y\\z&", "x\\27 y\\5c z\\26 "},
      {"line\nfeed\ttab\x7F", "line\\a feed\\9 tab\\7f "},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\0"s, "\\0 "},
  };
  for (const auto& row : cases) {
    std::string out;
    AppendCssStringEscaped(out, row.value);
    EXPECT_EQ(out, row.escaped) << row.value;
    EXPECT_LE(out.size(), kLongestCssEscape * row.value.size());
  }
  // Letters as code points, for a page that does not declare UTF-8: every
  // length of character, and the escapes of the bytes as before.
  const struct {
    std::string value;
    std::string escaped;
  } letters[] = {
      {"caf\xC3\xA9.png", "caf\\e9 .png"},
      {"\xE6\x89\xB9 \xF0\x9F\x98\x80", "\\6279  \\1f600 "},
      {"\xDF\xBF\"<", "\\7ff \\22 \\3c "},
      {"a1", "a1"},
  };
  for (const auto& row : letters) {
    std::string out;
    AppendCssStringCodePoints(out, row.value);
    EXPECT_EQ(out, row.escaped) << row.value;
    EXPECT_LE(out.size(), kLongestCssEscape * row.value.size());
  }
}

// The lines of the page around the block, in order: doctype and head, the
// stylesheet, the body (with the block's classes) and heading, the block,
// the end. Valid UTF-8 text declares utf-8 unless the setting says
// otherwise; other text declares nothing without one.
TEST(ClassMarkup, ThePageIsADocumentWithTheStylesheetInline) {
  const std::string viewport = "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
  const struct {
    const char* comment;
    std::string text;
    std::string name;
    std::string background;
    std::string charset;
    Palette palette;
    std::vector<std::string> head;  // the lines before <style>
    std::string rule;               // the line after the stylesheet, before </style>
    std::string body;
  } cases[] = {
      {"plain UTF-8", "(setq a \"\xC3\xA9\")\n", "demo.lsp", "", "", Palette::automatic,
       {"<!DOCTYPE html>", "<html lang=\"en\">", "<head>", "<meta charset=\"utf-8\">", viewport, "<title>demo.lsp</title>"},
       "", "<body class=\"lspcolor\">"},
      {"8-bit text without a setting declares nothing", "(setq a \"\xE9\")\n", "demo.lsp", "", "", Palette::dark,
       {"<!DOCTYPE html>", "<html lang=\"en\">", "<head>", viewport, "<title>demo.lsp</title>"}, "",
       "<body class=\"lspcolor lsp-dark\">"},
      {"8-bit text with its set", "(setq a \"\xE9\")\n", "demo.lsp", "", "windows-1252", Palette::classic,
       {"<!DOCTYPE html>", "<html lang=\"en\">", "<head>", "<meta charset=\"windows-1252\">", viewport,
        "<title>demo.lsp</title>"},
       "", "<body class=\"lspcolor lsp-classic\">"},
      {"a charset and a background", "(setq a 1)\n", "a&<b>\".lsp", "bg \"x\".png", "utf-8", Palette::light,
       {"<!DOCTYPE html>", "<html lang=\"en\">", "<head>", "<meta charset=\"utf-8\">", viewport,
        "<title>a&amp;&lt;b&gt;&quot;.lsp</title>"},
       "body { background-image: url(\"bg \\22 x\\22 .png\"); }", "<body class=\"lspcolor lsp-light\">"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    Options options = ClassOptions();
    options.charset = row.charset;
    options.palette = row.palette;
    const std::string page = Page(row.text, row.name, row.background, options);
    std::string head;
    for (const std::string& line : row.head) head += line + "\n";
    EXPECT_TRUE(page.starts_with(head + "<style>\n")) << page.substr(0, 300);
    const std::size_t styleEnd = page.find("</style>\n");
    ASSERT_NE(styleEnd, std::string::npos);
    EXPECT_NE(page.find(".lsp-keyword"), std::string::npos) << "the stylesheet inline";
    const std::string shownName = page.substr(page.find("<title>") + 7, page.find("</title>") - page.find("<title>") - 7);
    const std::string afterStyle = "</style>\n</head>\n" + row.body + "\n<h1>" + shownName + "</h1>\n" +
                                   Lines(row.text, options) + "</body>\n</html>\n";
    EXPECT_EQ(page.substr(styleEnd), afterStyle);
    EXPECT_EQ(row.body, "<body class=\"" + std::string(PaletteClasses(row.palette)) + "\">");
    EXPECT_TRUE(Lines(row.text, options).starts_with(BlockStartFor(row.palette)));
    EXPECT_TRUE(BlockStartFor(row.palette).starts_with("<pre class=\"" + std::string(PaletteClasses(row.palette)) + "\">"))
        << "the body's classes are the block's";
    const std::string beforeEnd = page.substr(0, styleEnd);
    if (row.rule.empty()) {
      EXPECT_EQ(beforeEnd.find("background-image"), std::string::npos);
    } else {
      EXPECT_TRUE(beforeEnd.ends_with(row.rule + "\n")) << beforeEnd.substr(beforeEnd.size() - 100);
    }
  }
}

}  // namespace
}  // namespace lspcolor::testing
