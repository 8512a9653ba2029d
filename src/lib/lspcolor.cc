// The C interface over the same core as the command line: the page goes
// into memory instead of to standard output.
#include "lib/lspcolor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string_view>

#include "driver/byte_buffer.h"
#include "driver/charset.h"
#include "driver/page.h"
#include "driver/settings.h"
#include "driver/source_text.h"
#include "driver/tokens.h"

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

// The options of a caller's struct, reading only the members within its
// size; each value is put as the setting of that name takes it. False when
// they can't be used.
bool ReadOptions(const lspcolor_options* given, Options& options) {
  if (given == nullptr) return true;
  if (given->size < sizeof given->size) return false;
  auto has = [given](std::size_t offset, std::size_t size) { return given->size >= offset + size; };
  auto take = [&options](const char* name, std::string_view value) { return FindSetting(name)->take(value, options); };
  if (has(offsetof(lspcolor_options, charset), sizeof given->charset) && given->charset != nullptr &&
      !take("charset", given->charset)) {
    return false;
  }
  if (has(offsetof(lspcolor_options, keywords_any_case), sizeof given->keywords_any_case) &&
      given->keywords_any_case != 0) {
    take("keywords", "any-case");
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
  return FindConflict(options).setting == nullptr;
}

lspcolor_status Convert(std::string_view text, const std::string_view* name, std::string_view background,
                        const Options& options, char** result, size_t* resultLength) {
  if (result == nullptr || resultLength == nullptr) return LSPCOLOR_INVALID_ARGUMENT;
  ByteBuffer converted;
#if !defined(__cpp_exceptions) && defined(__wasm__)
  if (!HaveAllTheMemory(PageSizeBound(text, name, background, options) + 1, converted)) return LSPCOLOR_TOO_LARGE;
#else
  try {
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

lspcolor_status Tokenize(std::string_view text, const Options& options, lspcolor_token** tokens, size_t* count) {
  if (tokens == nullptr || count == nullptr) return LSPCOLOR_INVALID_ARGUMENT;
  const std::size_t most = MostTokens(text);
  if (most == 0) return LSPCOLOR_OK;
  // The array is had at its largest before the walk, which then can't fail
  // for it, and is cut to size after.
  if (most > SIZE_MAX / sizeof(lspcolor_token)) return LSPCOLOR_OUT_OF_MEMORY;
  auto* const array = static_cast<lspcolor_token*>(std::malloc(most * sizeof(lspcolor_token)));
  std::size_t made = 0;
#if !defined(__cpp_exceptions) && defined(__wasm__)
  if (array == nullptr) return LSPCOLOR_TOO_LARGE;
  if (!HaveRoomForTheRest()) {
    std::free(array);
    return LSPCOLOR_TOO_LARGE;
  }
#else
  if (array == nullptr) return LSPCOLOR_OUT_OF_MEMORY;
  try {
#endif
    ForEachToken(text, options, [array, &made](const Token& token) {
      array[made++] = {token.start, token.length, static_cast<int>(token.kind)};
    });
#if defined(__cpp_exceptions) || !defined(__wasm__)
  } catch (const std::bad_alloc&) {
    std::free(array);
    return LSPCOLOR_OUT_OF_MEMORY;
  }
#endif
  void* const fitted = std::realloc(array, made * sizeof(lspcolor_token));
  *tokens = fitted != nullptr ? static_cast<lspcolor_token*>(fitted) : array;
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

// The module's own too: the settings by name, so that its JavaScript
// restates neither the settings nor the layout of lspcolor_options. An
// options value is had from lspcolor_options_new, given settings one at a
// time, used by any number of conversions and let go by lspcolor_free;
// it keeps views of the values given, which must outlive it.
size_t lspcolor_setting_count(void) { return Settings().size(); }
const char* lspcolor_setting_name(size_t index) { return Settings()[index].name; }
const char* lspcolor_setting_refusal(size_t index) { return Settings()[index].refusal; }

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
  if (FindConflict(read).setting != nullptr) return LSPCOLOR_INVALID_ARGUMENT;
  const std::string_view shownName = Bytes(name, name_length);
  const lspcolor_status status = Convert(Bytes(text, text_length), &shownName,
                                         Bytes(background, background_length), read, page, page_length);
  const std::string_view label = status == LSPCOLOR_OK
                                     ? DeclaredCharset(read.charset, MakeSourceText(Bytes(text, text_length)).bytes)
                                     : std::string_view();
  *declared = label.data();
  *declared_length = label.size();
  return status;
}

lspcolor_status lspcolor_lines_with_settings(const char* text, size_t text_length, const void* options,
                                             char** lines, size_t* lines_length) {
  Clear(lines, lines_length);
  if (Missing(text, text_length) || options == nullptr) return LSPCOLOR_INVALID_ARGUMENT;
  const Options& read = *static_cast<const Options*>(options);
  if (FindConflict(read).setting != nullptr) return LSPCOLOR_INVALID_ARGUMENT;
  return Convert(Bytes(text, text_length), nullptr, {}, read, lines, lines_length);
}

// lspcolor_tokens with such an options value.
lspcolor_status lspcolor_tokens_with_settings(const char* text, size_t text_length, const void* options,
                                              lspcolor_token** tokens, size_t* count) {
  ClearTokens(tokens, count);
  if (Missing(text, text_length) || options == nullptr) return LSPCOLOR_INVALID_ARGUMENT;
  return Tokenize(Bytes(text, text_length), *static_cast<const Options*>(options), tokens, count);
}

int lspcolor_is_valid_utf8(const char* text, size_t text_length) {
  return !Missing(text, text_length) && IsValidUtf8(Bytes(text, text_length)) ? 1 : 0;
}
#endif

void lspcolor_free(void* block) { std::free(block); }

void* lspcolor_alloc(size_t size) { return std::malloc(size > 0 ? size : 1); }

const char* lspcolor_version(void) { return LSPCOLOR_VERSION; }

}  // extern "C"
