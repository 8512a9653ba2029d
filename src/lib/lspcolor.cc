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

bool HaveAllTheMemory(std::uint64_t mostBytes, ByteBuffer& result) {
  if (mostBytes > kLargestBlock || !Reserve(result, static_cast<std::size_t>(mostBytes))) return false;
  // Held in a volatile: a block that is never used may be left out, and
  // the compiler (clang at -O3) would drop the check with it.
  void* volatile rest = std::malloc(kRoomForTheRest);
  if (rest == nullptr) {
    result = ByteBuffer{};
    return false;
  }
  std::free(rest);
  return true;
}
#endif

// The options of a caller's struct, reading only the members within its
// size. False when they can't be used.
bool ReadOptions(const lspcolor_options* given, PageOptions& options) {
  if (given == nullptr) return true;
  if (given->size < sizeof given->size) return false;
  auto has = [given](std::size_t offset, std::size_t size) { return given->size >= offset + size; };
  if (has(offsetof(lspcolor_options, charset), sizeof given->charset) && given->charset != nullptr) {
    options.charset = given->charset;
    if (!IsCharsetSetting(options.charset)) return false;
  }
  if (has(offsetof(lspcolor_options, keywords_any_case), sizeof given->keywords_any_case) &&
      given->keywords_any_case != 0) {
    options.keywordCase = KeywordCase::any;
  }
  return true;
}

lspcolor_status Convert(std::string_view text, const std::string_view* name, std::string_view background,
                        const lspcolor_options* given, char** result, size_t* resultLength) {
  if (result == nullptr || resultLength == nullptr) return LSPCOLOR_INVALID_ARGUMENT;
  PageOptions options;
  if (!ReadOptions(given, options)) return LSPCOLOR_INVALID_ARGUMENT;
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

}  // namespace

extern "C" {

lspcolor_status lspcolor_page_with_options(const char* text, size_t text_length, const char* name,
                                           size_t name_length, const char* background, size_t background_length,
                                           const lspcolor_options* options, char** page, size_t* page_length) {
  Clear(page, page_length);
  if (Missing(text, text_length) || Missing(name, name_length) || Missing(background, background_length)) {
    return LSPCOLOR_INVALID_ARGUMENT;
  }
  const std::string_view shownName = Bytes(name, name_length);
  return Convert(Bytes(text, text_length), &shownName, Bytes(background, background_length), options, page,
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
  return Convert(Bytes(text, text_length), nullptr, {}, options, lines, lines_length);
}

lspcolor_status lspcolor_lines(const char* text, size_t text_length, char** lines, size_t* lines_length) {
  return lspcolor_lines_with_options(text, text_length, nullptr, lines, lines_length);
}

int lspcolor_is_charset_setting(const char* charset, size_t charset_length) {
  return !Missing(charset, charset_length) && IsCharsetSetting(Bytes(charset, charset_length)) ? 1 : 0;
}

#if !defined(__cpp_exceptions) && defined(__wasm__)
// The module's own: the most bytes a page can have here. No longer text
// converts, as every page is longer than its text.
size_t lspcolor_largest_page(void) { return static_cast<size_t>(kLargestBlock) - 1; }
#endif

void lspcolor_free(void* block) { std::free(block); }

void* lspcolor_alloc(size_t size) { return std::malloc(size > 0 ? size : 1); }

const char* lspcolor_version(void) { return LSPCOLOR_VERSION; }

}  // extern "C"
