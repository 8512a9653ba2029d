// The read and write loops under scripted system calls: short transfers,
// interruptions, a full non-blocking output, errors, and the NUL that ends
// the text.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "command/io_loops.h"

namespace lspcolor::platform {
namespace {

using namespace std::string_literals;

// One scripted call: the bytes it transfers, or the error it reports.
struct Step {
  std::string bytes;
  int error = 0;
};

struct ReadCase {
  const char* comment;
  std::uint64_t sizeHint;
  std::vector<Step> steps;  // after the last one, every read reports the end
  int result;
  std::string text;
  std::size_t calls;  // reads asked for, the end included
};

TEST(ReadTextWith, ReadsUpToTheFirstNulOrTheEnd) {
  const ReadCase cases[] = {
      {"short reads come in whole", 0, {{"ab"}, {"c"}, {"de"}}, 0, "abcde", 4},
      {"an interrupted read is asked for again", 0, {{"", EINTR}, {"ab"}}, 0, "ab", 3},
      {"an error empties the text and is returned", 0, {{"ab"}, {"", EIO}}, EIO, "", 2},
      {"the read that finds a NUL is the last", 0, {{"ab"}, {"c\0d"s}, {"never"}}, 0, "abc", 2},
      {"a NUL first gives no text", 0, {{"\0abc"s}}, 0, "", 1},
      {"a NUL as the last byte of a read ends the text", 0, {{"ab"}, {"cd\0"s}, {"never"}}, 0, "abcd", 2},
      {"a right size finishes without growing", 5, {{"abcde"}}, 0, "abcde", 2},
      {"a size too small is outgrown", 2, {{"abc"}, {"def"}, {"gh"}}, 0, "abcdefgh", 4},
      {"a size that can't be had falls back to growing", SIZE_MAX - 1, {{"ab"}}, 0, "ab", 2},
      {"a size past the address space falls back too", UINT64_MAX, {{"ab"}}, 0, "ab", 2},
      {"an empty source", 0, {}, 0, "", 1},
      // UTF-16 ends at its first U+0000, two NUL bytes at an even offset.
      {"UTF-16 reads past its NUL bytes", 0, {{"\xFF\xFE" "a\0"s}, {"b\0"s}}, 0, "\xFF\xFE" "a\0" "b\0"s, 3},
      {"UTF-16 ends at its first U+0000", 0, {{"\xFF\xFE" "a\0\0\0b\0"s}, {"never"}}, 0, "\xFF\xFE" "a\0"s, 1},
      {"big-endian UTF-16 too", 0, {{"\xFE\xFF\0" "a"s}, {"\0\0"s}, {"never"}}, 0, "\xFE\xFF\0" "a"s, 2},
      {"no U+0000 across an odd offset", 0, {{"\xFF\xFE" "a"s}, {"\0\0" "b\0"s}}, 0, "\xFF\xFE" "a\0\0" "b\0"s, 3},
      {"a U+0000 that spans two reads", 0, {{"\xFF\xFE" "a\0\0"s}, {"\0never"s}}, 0, "\xFF\xFE" "a\0"s, 2},
      {"the mark in reads of one byte", 0, {{"\xFF"}, {"\xFE"}, {"\0"s}, {"\0"s}, {"never"}}, 0, "\xFF\xFE", 4},
      {"no mark, NUL rule", 0, {{"\xFF"}, {"\0\xFE"s}, {"never"}}, 0, "\xFF", 2},
  };
  for (const ReadCase& row : cases) {
    SCOPED_TRACE(row.comment);
    std::size_t calls = 0;
    ByteBuffer buffer;
    auto read = [&](char* into, std::size_t room, int& error) -> std::size_t {
      if (calls++ >= row.steps.size()) return 0;
      const Step& step = row.steps[calls - 1];
      error = step.error;
      EXPECT_LE(step.bytes.size(), room);
      // Every read lands inside the block, past what is already in it.
      EXPECT_EQ(into, buffer.data.get() + buffer.size);
      EXPECT_LE(buffer.size + room, buffer.capacity);
      step.bytes.copy(into, room);
      return std::min(step.bytes.size(), room);
    };
    EXPECT_EQ(ReadTextWith(row.sizeHint, buffer, read), row.result);
    EXPECT_EQ(buffer.view(), row.text);
    EXPECT_EQ(calls, row.calls);
    if (row.sizeHint == 5) {
      EXPECT_EQ(buffer.capacity, 6u);
    }
  }
}

TEST(ReadTextWith, NoReadAsksForMoreThanOneChunk) {
  // A sparse tail is never pulled in whole: each read is bounded.
  ByteBuffer buffer;
  std::size_t largestRoom = 0;
  std::size_t calls = 0;
  auto read = [&](char* into, std::size_t room, int&) -> std::size_t {
    largestRoom = std::max(largestRoom, room);
    if (++calls > 8) return 0;
    std::fill(into, into + room, 'x');
    return room;
  };
  ASSERT_EQ(ReadTextWith(std::size_t{1} << 30, buffer, read), 0);
  EXPECT_EQ(largestRoom, kReadSize);
  EXPECT_EQ(buffer.size, 8 * kReadSize);
}

struct WriteCase {
  const char* comment;
  std::vector<Step> steps;  // bytes: how many to take, as a count of 'n's; past the script, all
  std::vector<int> waitResults;
  int result;
  std::string written;
  std::size_t waits;
};

TEST(WriteAllWith, WritesEverythingOrStopsAtARealError) {
  const std::string bytes = "0123456789";
  const WriteCase cases[] = {
      {"one write", {}, {}, 0, bytes, 0},
      {"short writes go on with the rest", {{"nnn"}, {"n"}, {"nn"}}, {}, 0, bytes, 0},
      {"an interrupted write is retried", {{"", EINTR}, {"nn"}}, {}, 0, bytes, 0},
      {"a full output is waited for", {{"nnnn"}, {"", EAGAIN}, {"", EAGAIN}}, {0, 0}, 0, bytes, 2},
      {"a wait that fails ends the write", {{"nn"}, {"", EAGAIN}}, {EBADF}, EBADF, "01", 1},
      {"a real error ends it", {{"nnn"}, {"", EPIPE}}, {}, EPIPE, "012", 0},
      {"no progress without a reason is an error", {{""}}, {}, EIO, "", 0},
  };
  for (const WriteCase& row : cases) {
    SCOPED_TRACE(row.comment);
    std::string written;
    std::size_t calls = 0;
    std::size_t waits = 0;
    auto write = [&](const char* from, std::size_t size, int& error) -> std::size_t {
      std::size_t take = size;
      if (calls < row.steps.size()) {
        error = row.steps[calls].error;
        take = std::min(size, row.steps[calls].bytes.size());
      }
      ++calls;
      if (error != 0) return 0;
      written.append(from, take);
      return take;
    };
    auto wait = [&]() -> int { return waits < row.waitResults.size() ? row.waitResults[waits++] : -1; };
    EXPECT_EQ(WriteAllWith(bytes, write, wait), row.result);
    EXPECT_EQ(written, row.written);
    EXPECT_EQ(waits, row.waits);
  }
}

}  // namespace
}  // namespace lspcolor::platform
