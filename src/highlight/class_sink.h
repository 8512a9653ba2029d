// The class markup's renderer of the classic reading's kind events
// (sink.h): each byte in the span of the kind the event gives it,
// neighbours of one kind in one span, every span closed at the line end;
// what it writes escaped. So the class markup of a line is
// exactly its tokens, each in its kind's span, made in the one pass that
// makes them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "highlight/class_markup.h"
#include "highlight/entities.h"
#include "highlight/kind_markup.h"
#include "highlight/markup_chunk.h"
#include "highlight/token.h"

namespace lspcolor {

/// What the class markup carries from one event to the next: the span
/// open on the line.
struct ClassSpans {
  TokenKind current = TokenKind::plain;  // plain: no span open
};

/// Where the markup goes: straight to a string (for the per-byte rules),
/// or gathered in a chunk during a fast run (ChunkOut, markup_chunk.h).
struct ClassStringOut {
  std::string& out;

  std::size_t Size() const { return out.size(); }
  void Put(const Fragment& fragment) { out.append(fragment.view()); }
  void Text(std::string_view text) { out.append(text); }
  void Byte(char c) { out.push_back(c); }
  void Escaped(std::string_view text) { AppendEscaped(out, text); }
  void Flush() {}
};

/// The events of sink.h as class markup into `out`. A run works on a copy
/// of the spans (kept in registers) and hands them back to `home` whenever
/// it hands on its markup. The events a code run has most are always
/// inline, as MarkupRun's are.
template <typename Out>
struct ClassWriter {
  Out out;
  ClassSpans spans;
  ClassSpans* home = nullptr;

  /// Opens the span of `kind` for the bytes that follow, closing the one
  /// open if it is another.
  [[gnu::always_inline]] void To(TokenKind kind) {
    if (kind == spans.current) return;
    out.Put(kSpanSwitch[static_cast<std::size_t>(spans.current)][static_cast<std::size_t>(kind)]);
    spans.current = kind;
  }

  std::size_t Size() const { return out.Size(); }
  // Nothing written opens nothing: an empty text is no token.
  [[gnu::always_inline]] void Word(TokenKind kind, std::string_view text) {
    if (text.empty()) return;
    To(kind);
    out.Text(text);
  }
  // Hands on what a run gathered, even for an empty text: a run may end
  // here.
  void Text(TokenKind kind, std::string_view text) {
    if (!text.empty()) To(kind);
    out.Escaped(text);
    if (home != nullptr) *home = spans;
  }
  [[gnu::always_inline]] void Byte(TokenKind kind, char c) {
    To(kind);
    if (IsReserved(c)) {
      out.Put(kEntityMarkup[static_cast<unsigned char>(c)]);
    } else {
      out.Byte(c);
    }
  }
  const char* FindStop(const char* readable, const char* from, const char* end) const {
    return FindReserved(readable, from, end);
  }
  void Passed(TokenKind kind, std::string_view text) { Word(kind, text); }
  // The spans follow the bytes' kinds; the markup's opening and closing
  // shows in none.
  void Open(TokenKind) {}
  void Close(TokenKind) {}
  [[gnu::always_inline]] void Operator(char c) {
    To(TokenKind::operatorSign);
    if (IsReserved(c)) {
      out.Put(kEntityMarkup[static_cast<unsigned char>(c)]);
    } else {
      out.Byte(c);
    }
  }
  void Hash() {
    To(TokenKind::hash);
    out.Byte('#');
  }
  [[gnu::always_inline]] void Keyword(std::string_view word) {
    To(TokenKind::keyword);
    out.Text(word);
  }
  [[gnu::always_inline]] void Number(std::string_view digits) {
    To(TokenKind::number);
    out.Text(digits);
  }
  void StringOpenQuote() {
    To(TokenKind::string);
    out.Put(kEntityMarkup[static_cast<unsigned char>('"')]);
  }
  void StringCloseQuote(TokenKind kind) {
    To(kind);
    out.Put(kEntityMarkup[static_cast<unsigned char>('"')]);
  }
  void Flush() {
    out.Flush();
    if (home != nullptr) *home = spans;
  }
};

/// The class markup of lines, appended to `out.out` as it comes; fast runs
/// gather theirs in a chunk. The caller ends each line with EndLine.
struct ClassSink : ClassWriter<ClassStringOut> {
  using RunChunk = MarkupChunk;
  ClassWriter<ChunkOut> StartRun(std::string_view line, MarkupChunk& chunk) {
    return {{out.out, line, chunk}, spans, &spans};
  }
  /// Closes the span open on the line: none is open across a line end.
  void EndLine() { To(TokenKind::plain); }
};

/// A sink for `out`, at the start of a text.
inline ClassSink ClassSinkFor(std::string& out) { return ClassSink{{{out}, {}, nullptr}}; }

}  // namespace lspcolor
