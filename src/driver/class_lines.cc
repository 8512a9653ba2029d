#include "driver/class_lines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "driver/tokens.h"
#include "highlight/entities.h"
#include "highlight/line_highlighter.h"

namespace lspcolor {
namespace {

using namespace std::string_view_literals;

// In the order of TokenKind.
constexpr std::array<std::string_view, 8> kSpanOpen = {
    ""sv,
    "<span class=\"lsp-keyword\">"sv,
    "<span class=\"lsp-hash\">"sv,
    "<span class=\"lsp-comment\">"sv,
    "<span class=\"lsp-string\">"sv,
    "<span class=\"lsp-number\">"sv,
    "<span class=\"lsp-operator\">"sv,
    ""sv,
};
constexpr std::string_view kSpanClose = "</span>";

// A line's start, around its number, which stands at each gap.
constexpr std::array<std::string_view, 5> kLineStart = {
    "<span class=\"lsp-line\" id=\"L"sv,
    "\"><a class=\"lsp-line-number\" href=\"#L"sv,
    "\" data-line=\""sv,
    "\" aria-label=\"Line "sv,
    "\"></a>"sv,
};

constexpr std::size_t kLineStartFixed = [] {
  std::size_t size = 0;
  for (std::string_view part : kLineStart) size += part.size();
  return size;
}();

// A long token is escaped this much at a time, so a line grows past a
// block by at most one piece's markup before it is written.
constexpr std::size_t kPiece = 1024;
constexpr std::size_t kMostPerPiece = 256 + kLongestEntity * kPiece;
static_assert(kMostPerPiece <= kMostPastEnough, "a piece must fit the room the output line is reserved with");
constexpr std::size_t kPartEnough = kOutputBlockSize - kMostPerPiece;

constexpr std::size_t kLongestSpanOpen = [] {
  std::size_t longest = 0;
  for (std::string_view open : kSpanOpen) longest = std::max(longest, open.size());
  return longest;
}();

// Writes out what the line holds once it is so long that the next piece
// could take it past a block.
bool MakeRoom(Output& output) { return output.line.size() < kPartEnough || WriteLinePart(output); }

// Appends the span of a token of at most kPiece bytes in one step: room
// for its longest markup is had at once, then the bytes are written in
// place and the line cut to what was written.
void AppendShortToken(std::string& line, std::string_view open, std::string_view text) {
  const std::size_t start = line.size();
  line.resize(start + open.size() + kLongestEntity * text.size() + kSpanClose.size());
  char* at = line.data() + start;
  auto put = [&at](std::string_view bytes) {
    std::memcpy(at, bytes.data(), bytes.size());
    at += bytes.size();
  };
  put(open);
  for (const char c : text) {
    if (IsReserved(c)) {
      put(EntityFor(c));
    } else {
      *at++ = c;
    }
  }
  if (!open.empty()) put(kSpanClose);
  line.resize(static_cast<std::size_t>(at - line.data()));
}

bool AppendToken(Output& output, std::string_view open, std::string_view text) {
  if (text.size() <= kPiece) {
    AppendShortToken(output.line, open, text);
    return MakeRoom(output);
  }
  output.line.append(open);
  while (text.size() > kPiece) {
    AppendEscaped(output.line, text.substr(0, kPiece));
    text.remove_prefix(kPiece);
    if (!MakeRoom(output)) return false;
  }
  AppendEscaped(output.line, text);
  if (!open.empty()) output.line.append(kSpanClose);
  return MakeRoom(output);
}

}  // namespace

std::string_view SpanOpenFor(TokenKind kind) { return kSpanOpen[static_cast<std::size_t>(kind)]; }

std::string_view BlockStartFor(Palette palette) {
  switch (palette) {
    case Palette::light: return "<pre class=\"lspcolor lsp-light\"><code>";
    case Palette::dark: return "<pre class=\"lspcolor lsp-dark\"><code>";
    case Palette::classic: return "<pre class=\"lspcolor lsp-classic\"><code>";
    case Palette::automatic: break;
  }
  return "<pre class=\"lspcolor\"><code>";
}

void AppendLineStart(std::string& out, std::uint64_t number) {
  char digits[20];
  const std::size_t count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
  // Written in place at once: a line's start is the most markup an empty
  // line has.
  const std::size_t start = out.size();
  out.resize(start + kLineStartFixed + (kLineStart.size() - 1) * count);
  char* at = out.data() + start;
  for (std::size_t gap = 0; gap < kLineStart.size(); ++gap) {
    if (gap > 0) {
      std::memcpy(at, digits, count);
      at += count;
    }
    std::memcpy(at, kLineStart[gap].data(), kLineStart[gap].size());
    at += kLineStart[gap].size();
  }
}

bool WriteClassBlock(std::string_view text, const Options& options, Output& output) {
  const std::string_view bytes = MakeSourceText(text).bytes;
  output.line.append(BlockStartFor(options.palette));
  std::uint64_t lines = 0;
  bool inLine = false;
  bool written = true;
  auto endLine = [&] {
    if (options.lineNumbers) output.line.append(kSpanClose);
    inLine = false;
    return EndLine(output);
  };
  // The walk can't be stopped: after a failed write the rest is passed over.
  ForEachToken(bytes, options, [&](const Token& token) {
    if (!written) return;
    if (!inLine) {
      inLine = true;
      if (options.lineNumbers) AppendLineStart(output.line, ++lines);
    }
    written = token.kind == TokenKind::lineEnd
                  ? endLine()
                  : AppendToken(output, SpanOpenFor(token.kind), bytes.substr(token.start, token.length));
  });
  if (written && inLine) written = endLine();
  return written && WriteLine(output, kBlockEnd);
}

std::uint64_t ClassBlockSizeBound(std::string_view text) {
  // A byte at its longest entity in a span of its own; a line at its
  // longest start (20 digits at each gap) and end; the block's tags.
  constexpr std::uint64_t kMostPerByte = kLongestSpanOpen + kLongestEntity + kSpanClose.size();
  const std::uint64_t mostPerLine = kLineStartFixed + (kLineStart.size() - 1) * 20 + kSpanClose.size() + 1;
  const std::uint64_t lines = 1 + static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  const std::uint64_t block = BlockStartFor(Palette::classic).size() + kBlockEnd.size() + 1;
  return kMostPerByte * text.size() + mostPerLine * lines + block;
}

}  // namespace lspcolor
