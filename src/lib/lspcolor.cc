// The C interface over the same core as the command line: the page goes
// into memory instead of to standard output.
#include "lib/lspcolor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string_view>

#include "text/byte_buffer.h"
#include "text/charset.h"
#include "text/file_text.h"
#include "text/huge_pages.h"
#include "convert/page.h"
#include "text/settings.h"
#include "text/source_text.h"
#include "convert/tokens.h"
#include "highlight/token_kinds.h"

#ifndef LSPCOLOR_VERSION
#error "LSPCOLOR_VERSION must name the version"
#endif

namespace {

using namespace lspcolor;

std::string_view Bytes(const char* bytes, size_t length) {
  return length == 0 ? std::string_view() : std::string_view(bytes, length);
}

#if !defined(__cpp_exceptions) && defined(__wasm__)
// Without exceptions nothing can unwind from a failed allocation, so all
// the memory a conversion needs is had before it starts: the result at a
// size the page can't outgrow, then room for the little else a conversion
// allocates (the line being written, the keyword list), which is given
// back at once for those to take. Without either, nothing is tried.
constexpr std::size_t kRoomForTheRest = 512 * 1024;

// The allocator grows the heap by less than 2 GiB at a time, so a fresh
// instance can't have a block that large; it is refused whatever the heap
// holds, so that what converts depends on the file alone.
constexpr std::uint64_t kLargestBlock = (std::uint64_t{1} << 31) - (std::uint64_t{1} << 20);

bool HaveRoomForTheRest() {
  // Held in a volatile: a block that is never used may be left out, and
  // the compiler (clang at -O3) would drop the check with it.
  void* volatile rest = std::malloc(kRoomForTheRest);
  if (rest == nullptr) return false;
  std::free(rest);
  return true;
}

bool HaveAllTheMemory(std::uint64_t mostBytes, ByteBuffer& result) {
  if (mostBytes > kLargestBlock || !Reserve(result, static_cast<std::size_t>(mostBytes))) return false;
  if (!HaveRoomForTheRest()) {
    result = ByteBuffer{};
    return false;
  }
  return true;
}
#endif

// The size of a struct that ends with the member at `offset` of `size`
// bytes: with the tail padding its compiler gave it, which the caller may
// have left holding anything.
constexpr std::size_t LayoutEndingWith(std::size_t offset, std::size_t size) {
  return (offset + size + alignof(lspcolor_options) - 1) / alignof(lspcolor_options) * alignof(lspcolor_options);
}

// Each member added after a struct the header once had must start past that
// struct's padding, or a caller built with it would have the member read
// from its padding. block_comments came first into keywords_any_case's
// padding on 64-bit machines, where a struct that ends with either is 24
// bytes; it is read from such a caller, as callers of the later header
// need. Every member after it starts past the padding.
static_assert(offsetof(lspcolor_options, markup) >= LayoutEndingWith(offsetof(lspcolor_options, block_comments),
                                                                      sizeof(int)));
static_assert(offsetof(lspcolor_options, line_numbers) >=
              LayoutEndingWith(offsetof(lspcolor_options, palette), sizeof(const char*)));
static_assert(offsetof(lspcolor_options, syntax) >= LayoutEndingWith(offsetof(lspcolor_options, line_numbers),
                                                                      sizeof(int)));
static_assert(offsetof(lspcolor_options, id_prefix) >= LayoutEndingWith(offsetof(lspcolor_options, syntax),
                                                                         sizeof(const char*)));

// The options of a caller's struct, reading only the members that its
// struct had (its size at least that of a struct that ends with them);
// each value is put as the setting of that name takes it. False when they
// can't be used.
bool ReadOptions(const lspcolor_options* given, Options& options) {
  if (given == nullptr) return true;
  if (given->size < sizeof given->size) return false;
  auto has = [given](std::size_t offset, std::size_t size) { return given->size >= LayoutEndingWith(offset, size); };
  auto take = [&options](const char* name, std::string_view value) { return FindSetting(name)->take(value, options); };
  if (has(offsetof(lspcolor_options, charset), sizeof given->charset) && given->charset != nullptr &&
      !take("charset", given->charset)) {
    return false;
  }
  if (has(offsetof(lspcolor_options, keywords_any_case), sizeof given->keywords_any_case) &&
      given->keywords_any_case != 0) {
    take("keywords", "any-case");
  }
  if (has(offsetof(lspcolor_options, block_comments), sizeof given->block_comments) &&
      given->block_comments != 0) {
    take("blockComments", "on");
  }
  // NULL or "" leaves a setting at its default, as an unset variable does.
  // A member is read only once the size says the caller has it.
  auto takeText = [&](const char* name, std::size_t offset, const char* const lspcolor_options::*member) {
    if (!has(offset, sizeof(const char*))) return true;
    const char* const value = given->*member;
    return value == nullptr || *value == '\0' || take(name, value);
  };
  if (!takeText("markup", offsetof(lspcolor_options, markup), &lspcolor_options::markup) ||
      !takeText("palette", offsetof(lspcolor_options, palette), &lspcolor_options::palette)) {
    return false;
  }
  if (has(offsetof(lspcolor_options, line_numbers), sizeof given->line_numbers) && given->line_numbers != 0) {
    take("lineNumbers", "on");
  }
  if (!takeText("syntax", offsetof(lspcolor_options, syntax), &lspcolor_options::syntax)) return false;
  if (!takeText("idPrefix", offsetof(lspcolor_options, id_prefix), &lspcolor_options::id_prefix)) return false;
  return FindConflict(options).setting == nullptr;
}

// The text of a caller's bytes (UTF-16 made UTF-8 into `storage`), or the
// status that says why there is none.
lspcolor_status TextOf(std::string_view bytes, ByteBuffer& storage, FileText& text) {
  switch (DecodeFileText(bytes, storage, text)) {
    case TextProblem::none:
      return LSPCOLOR_OK;
    case TextProblem::outOfMemory:
      return LSPCOLOR_OUT_OF_MEMORY;
    case TextProblem::oddUtf16:
    case TextProblem::loneSurrogate:
      break;
  }
  return LSPCOLOR_INVALID_TEXT;
}

lspcolor_status Convert(std::string_view bytes, const std::string_view* name, std::string_view background,
                        const Options& options, char** result, size_t* resultLength) {
  if (result == nullptr || resultLength == nullptr || FindConflict(options).setting != nullptr) {
    return LSPCOLOR_INVALID_ARGUMENT;
  }
  ByteBuffer storage;
  FileText text(std::string_view{});
  if (const lspcolor_status status = TextOf(bytes, storage, text); status != LSPCOLOR_OK) return status;
  ByteBuffer converted;
#if !defined(__cpp_exceptions) && defined(__wasm__)
  if (!HaveAllTheMemory(PageSizeBound(text, name, background, options) + 1, converted)) return LSPCOLOR_TOO_LARGE;
#else
  try {
    ReserveWrittenOnce(converted, QuickPageSizeBound(text, name, background, options) + 1);
#endif
    const bool written = name != nullptr ? PageInMemory(text, *name, background, options, converted)
                                         : LinesInMemory(text, options, converted);
    if (!written || !Append(converted, std::string_view("", 1))) return LSPCOLOR_OUT_OF_MEMORY;
    *resultLength = converted.size - 1;  // the NUL is for C callers' convenience
    *result = converted.data.release();
    return LSPCOLOR_OK;
#if defined(__cpp_exceptions) || !defined(__wasm__)
  } catch (const std::bad_alloc&) {
    return LSPCOLOR_OUT_OF_MEMORY;
  } catch (const std::length_error&) {
    return LSPCOLOR_OUT_OF_MEMORY;
  }
#endif
}

bool Missing(const char* bytes, size_t length) { return bytes == nullptr && length != 0; }

// Every result starts out empty, so no failure leaves a stale pointer.
void Clear(char** result, size_t* resultLength) {
  if (result != nullptr) *result = nullptr;
  if (resultLength != nullptr) *resultLength = 0;
}

void ClearTokens(lspcolor_token** tokens, size_t* count) {
  if (tokens != nullptr) *tokens = nullptr;
  if (count != nullptr) *count = 0;
}

// The tokens' array, grown as the walk fills it. Had at one token a byte
// up front, it took 24 times the text (tokens of 8 MB took 192 MB, and the
// module refused 185 MB of blanks, which are one token); real code has
// about one token in four bytes.
struct TokenArray {
  // Pointers, not counts: a count would be a size_t, which each stored
  // token's members might alias, and so be stored and read back for each.
  lspcolor_token* data = nullptr;
  lspcolor_token* next = nullptr;
  lspcolor_token* end = nullptr;
  std::size_t most = 0;  // the most it may hold: the text's bytes, or what one block can
  bool refused = false;  // a growth failed: the tokens after it are dropped
};

// 96 KiB natively: most files fit at once. Doubling after costs no time
// measurably (bench/tokens.cc), as realloc mostly grows the block in place.
constexpr std::size_t kFirstTokens = 4096;

// Doubles the array (up to `most`). False when that can't be had; the
// array then holds what it held. Called a few times a text, so kept out of
// the walk's loop.
[[gnu::noinline]] bool Grow(TokenArray& array) {
  // As addresses: GCC's use-after-free warning takes the pointers, which
  // the previous growth reset, for ones into the block it freed.
  auto tokensTo = [&array](const lspcolor_token* at) {
    return (reinterpret_cast<std::uintptr_t>(at) - reinterpret_cast<std::uintptr_t>(array.data)) /
           sizeof(lspcolor_token);
  };
  const std::size_t size = tokensTo(array.next);
  const std::size_t capacity = tokensTo(array.end);
  if (capacity >= array.most) return false;
  const std::size_t grown = std::min(capacity == 0 ? kFirstTokens : capacity * 2, array.most);
  void* const block = std::realloc(array.data, grown * sizeof(lspcolor_token));
  if (block == nullptr) return false;
  array.data = static_cast<lspcolor_token*>(block);
  array.next = array.data + size;
  array.end = array.data + grown;
  AdviseWrittenOnce(array.data, grown * sizeof(lspcolor_token));
  return true;
}

lspcolor_status Tokenize(std::string_view bytes, const Options& options, lspcolor_token** tokens, size_t* count) {
  // Tokens don't depend on the markup, but settings that don't go together
  // are refused by every entry point alike.
  if (tokens == nullptr || count == nullptr || FindConflict(options).setting != nullptr) {
    return LSPCOLOR_INVALID_ARGUMENT;
  }
  ByteBuffer storage;
  FileText decoded(std::string_view{});
  if (const lspcolor_status status = TextOf(bytes, storage, decoded); status != LSPCOLOR_OK) return status;
  const std::string_view text = decoded.bytes;
  TokenArray array;
  array.most = std::min(MostTokens(text), SIZE_MAX / sizeof(lspcolor_token));
#if !defined(__cpp_exceptions) && defined(__wasm__)
  // Past one block of the module's memory it is refused whatever the heap
  // holds, as a page is (nor can the size wrap past 32 bits then).
  array.most = std::min<std::size_t>(array.most, kLargestBlock / sizeof(lspcolor_token));
  constexpr lspcolor_status kNoRoom = LSPCOLOR_TOO_LARGE;
#else
  constexpr lspcolor_status kNoRoom = LSPCOLOR_OUT_OF_MEMORY;
#endif
  if (array.most == 0) return LSPCOLOR_OK;
  // The first part is had before the walk; the walk itself then allocates
  // only at its start (tokens.h), so without exceptions the room for that
  // is made sure of here, and each growth after is a realloc that may fail.
  if (!Grow(array)) return kNoRoom;
#if !defined(__cpp_exceptions) && defined(__wasm__)
  if (!HaveRoomForTheRest()) {
    std::free(array.data);
    return LSPCOLOR_TOO_LARGE;
  }
#else
  try {
#endif
    ForEachToken(text, options, [&array](const Token& token) {
      if (array.next == array.end && (array.refused || !Grow(array))) {
        array.refused = true;
        return;
      }
      *array.next++ = {token.start, token.length, static_cast<int>(token.kind) | static_cast<int>(token.depth << 8)};
    });
#if defined(__cpp_exceptions) || !defined(__wasm__)
  } catch (const std::bad_alloc&) {
    std::free(array.data);
    return LSPCOLOR_OUT_OF_MEMORY;
  }
#endif
  const auto made = static_cast<std::size_t>(array.next - array.data);
  // A text of bytes has tokens; were there none, realloc to 0 bytes could
  // free the block, which must then not be handed out.
  if (array.refused || made == 0) {
    std::free(array.data);
    return array.refused ? kNoRoom : LSPCOLOR_OK;
  }
  // Cut to size. A block that realloc moved is the only one left (the old
  // is freed); where it can't, the block stays as it was.
  void* const fitted = std::realloc(array.data, made * sizeof(lspcolor_token));
  *tokens = fitted != nullptr ? static_cast<lspcolor_token*>(fitted) : array.data;
  *count = made;
  return LSPCOLOR_OK;
}

}  // namespace

extern "C" {

lspcolor_status lspcolor_page_with_options(const char* text, size_t text_length, const char* name,
                                           size_t name_length, const char* background, size_t background_length,
                                           const lspcolor_options* options, char** page, size_t* page_length) {
  Clear(page, page_length);
  if (Missing(text, text_length) || Missing(name, name_length) || Missing(background, background_length)) {
    return LSPCOLOR_INVALID_ARGUMENT;
  }
  Options read;
  if (!ReadOptions(options, read)) return LSPCOLOR_INVALID_ARGUMENT;
  const std::string_view shownName = Bytes(name, name_length);
  return Convert(Bytes(text, text_length), &shownName, Bytes(background, background_length), read, page,
                 page_length);
}

lspcolor_status lspcolor_page(const char* text, size_t text_length, const char* name, size_t name_length,
                              const char* background, size_t background_length, char** page,
                              size_t* page_length) {
  return lspcolor_page_with_options(text, text_length, name, name_length, background, background_length, nullptr,
                                    page, page_length);
}

lspcolor_status lspcolor_lines_with_options(const char* text, size_t text_length, const lspcolor_options* options,
                                            char** lines, size_t* lines_length) {
  Clear(lines, lines_length);
  if (Missing(text, text_length)) return LSPCOLOR_INVALID_ARGUMENT;
  Options read;
  if (!ReadOptions(options, read)) return LSPCOLOR_INVALID_ARGUMENT;
  return Convert(Bytes(text, text_length), nullptr, {}, read, lines, lines_length);
}

lspcolor_status lspcolor_lines(const char* text, size_t text_length, char** lines, size_t* lines_length) {
  return lspcolor_lines_with_options(text, text_length, nullptr, lines, lines_length);
}

lspcolor_status lspcolor_tokens(const char* text, size_t text_length, const lspcolor_options* options,
                                lspcolor_token** tokens, size_t* count) {
  ClearTokens(tokens, count);
  if (Missing(text, text_length)) return LSPCOLOR_INVALID_ARGUMENT;
  Options read;
  if (!ReadOptions(options, read)) return LSPCOLOR_INVALID_ARGUMENT;
  return Tokenize(Bytes(text, text_length), read, tokens, count);
}

int lspcolor_is_charset_setting(const char* charset, size_t charset_length) {
  return !Missing(charset, charset_length) && IsCharsetSetting(Bytes(charset, charset_length)) ? 1 : 0;
}

#if !defined(__cpp_exceptions) && defined(__wasm__)
// The module's own: the most bytes a page can have here. No longer text
// converts, as every page is longer than its text.
size_t lspcolor_largest_page(void) { return static_cast<size_t>(kLargestBlock) - 1; }
#endif

// The settings by name, so that a host (the module's JavaScript, the
// Python package) restates neither the settings nor the layout of
// lspcolor_options.
size_t lspcolor_setting_count(void) { return Settings().size(); }
const char* lspcolor_setting_name(size_t index) {
  return index < Settings().size() ? Settings()[index].name : nullptr;
}
const char* lspcolor_setting_refusal(size_t index) {
  return index < Settings().size() ? Settings()[index].refusal : nullptr;
}

// The kinds' table (token_kinds.h), for hosts that name the kinds.
size_t lspcolor_token_kind_count(void) { return kTokenKindCount; }
const char* lspcolor_token_kind_name(size_t kind) {
  return kind < kTokenKindCount ? kTokenKindRows[kind].name.data() : nullptr;
}
const char* lspcolor_token_kind_class(size_t kind) {
  return kind < kTokenKindCount ? kTokenKindRows[kind].cssClass.data() : nullptr;
}
const char* lspcolor_token_kind_pygments_type(size_t kind) {
  return kind < kTokenKindCount ? kTokenKindRows[kind].pygmentsType.data() : nullptr;
}

void* lspcolor_options_new(void) {
  void* at = std::malloc(sizeof(Options));
  return at != nullptr ? new (at) Options{} : nullptr;  // trivially destructible: lspcolor_free lets it go
}

// LSPCOLOR_INVALID_ARGUMENT, the options unchanged, for a name that is no
// setting or a value the setting refuses.
lspcolor_status lspcolor_options_set(void* options, const char* name, size_t name_length, const char* value,
                                     size_t value_length) {
  const Setting* const setting = FindSetting(Bytes(name, name_length));
  if (options == nullptr || setting == nullptr || Missing(value, value_length)) return LSPCOLOR_INVALID_ARGUMENT;
  return setting->take(Bytes(value, value_length), *static_cast<Options*>(options)) ? LSPCOLOR_OK
                                                                                     : LSPCOLOR_INVALID_ARGUMENT;
}

// The setting, by its index in the table, whose value the others rule out
// (FindConflict), the index of the one it needs at `*needs` and that one's
// value at `*needed`; -1 when they go together.
int lspcolor_options_conflict(const void* options, size_t* needs, const char** needed) {
  if (options == nullptr || needs == nullptr || needed == nullptr) return -1;
  const Conflict conflict = FindConflict(*static_cast<const Options*>(options));
  if (conflict.setting == nullptr) return -1;
  *needs = static_cast<size_t>(conflict.needs - Settings().data());
  *needed = conflict.neededValue;
  return static_cast<int>(conflict.setting - Settings().data());
}

// lspcolor_page_with_options with such an options value, and the charset
// the page declares (a view into the value given, or a fixed text; empty:
// none) at `*declared`, `*declared_length`.
lspcolor_status lspcolor_page_with_settings(const char* text, size_t text_length, const char* name,
                                            size_t name_length, const char* background, size_t background_length,
                                            const void* options, char** page, size_t* page_length,
                                            const char** declared, size_t* declared_length) {
  Clear(page, page_length);
  if (Missing(text, text_length) || Missing(name, name_length) || Missing(background, background_length) ||
      options == nullptr || declared == nullptr || declared_length == nullptr) {
    return LSPCOLOR_INVALID_ARGUMENT;
  }
  const Options& read = *static_cast<const Options*>(options);
  const std::string_view shownName = Bytes(name, name_length);
  const lspcolor_status status = Convert(Bytes(text, text_length), &shownName,
                                         Bytes(background, background_length), read, page, page_length);
  // A UTF-16 text is decoded a second time here: only its declaration is
  // wanted, and that needs no memory for the UTF-8.
  const std::string_view bytes = Bytes(text, text_length);
  const std::string_view label =
      status != LSPCOLOR_OK ? std::string_view() : StartsAsUtf16(bytes) ? PageCharset(read, FileText({}, true))
                                                                         : PageCharset(read, FileText(bytes));
  *declared = label.data();
  *declared_length = label.size();
  return status;
}

lspcolor_status lspcolor_lines_with_settings(const char* text, size_t text_length, const void* options,
                                             char** lines, size_t* lines_length) {
  Clear(lines, lines_length);
  if (Missing(text, text_length) || options == nullptr) return LSPCOLOR_INVALID_ARGUMENT;
  return Convert(Bytes(text, text_length), nullptr, {}, *static_cast<const Options*>(options), lines, lines_length);
}

// lspcolor_tokens with such an options value.
lspcolor_status lspcolor_tokens_with_settings(const char* text, size_t text_length, const void* options,
                                              lspcolor_token** tokens, size_t* count) {
  ClearTokens(tokens, count);
  if (Missing(text, text_length) || options == nullptr) return LSPCOLOR_INVALID_ARGUMENT;
  return Tokenize(Bytes(text, text_length), *static_cast<const Options*>(options), tokens, count);
}

#if defined(__wasm__)
// The module alone: the layout of lspcolor_token, so that its JavaScript reads the
// tokens' array without restating it. It reads each field as a 32-bit word,
// as it reads the out arguments: a field of another width must not build.
static_assert(sizeof(lspcolor_token::start) == 4 && sizeof(lspcolor_token::length) == 4 &&
              sizeof(lspcolor_token::kind) == 4);
size_t lspcolor_token_size(void) { return sizeof(lspcolor_token); }
size_t lspcolor_token_start_offset(void) { return offsetof(lspcolor_token, start); }
size_t lspcolor_token_length_offset(void) { return offsetof(lspcolor_token, length); }
size_t lspcolor_token_kind_offset(void) { return offsetof(lspcolor_token, kind); }
// The statuses by name, so that the JavaScript compares with the library's
// numbers and writes none of its own.
int lspcolor_status_ok(void) { return LSPCOLOR_OK; }
int lspcolor_status_out_of_memory(void) { return LSPCOLOR_OUT_OF_MEMORY; }
int lspcolor_status_invalid_argument(void) { return LSPCOLOR_INVALID_ARGUMENT; }
int lspcolor_status_too_large(void) { return LSPCOLOR_TOO_LARGE; }
int lspcolor_status_invalid_text(void) { return LSPCOLOR_INVALID_TEXT; }
// Whether a charset `label` stands for UTF-8, so that a front end whose
// text is Unicode can refuse to declare anything else for it.
int lspcolor_is_utf8_label(const char* label, size_t label_length) {
  return !Missing(label, label_length) && IsUtf8Label(Bytes(label, label_length)) ? 1 : 0;
}
#endif

int lspcolor_is_valid_utf8(const char* text, size_t text_length) {
  return !Missing(text, text_length) && IsValidUtf8(Bytes(text, text_length)) ? 1 : 0;
}

// Whether the text is UTF-16 (a byte-order mark first), which the page
// converts to UTF-8; and why such a text is none (a NUL-ended phrase that
// follows the file's name, "" when it converts), for a front end to say.
int lspcolor_starts_as_utf16(const char* text, size_t text_length) {
  return !Missing(text, text_length) && StartsAsUtf16(Bytes(text, text_length)) ? 1 : 0;
}

const char* lspcolor_text_problem(const char* text, size_t text_length) {
  const TextProblem problem = Missing(text, text_length) ? TextProblem::none : FileTextProblem(Bytes(text, text_length));
  return problem == TextProblem::none ? "" : DescribeTextProblem(problem).data();
}

void lspcolor_free(void* block) { std::free(block); }

void* lspcolor_alloc(size_t size) { return std::malloc(size > 0 ? size : 1); }

const char* lspcolor_version(void) { return LSPCOLOR_VERSION; }

}  // extern "C"
