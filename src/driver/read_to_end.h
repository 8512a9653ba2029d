// Reading a source to its end, shared by the platform implementations: each
// supplies the size it expects and one read call.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace lspcolor::platform {

/// Fills `bytes` with everything `read` gives until it reports the end.
/// `expectedSize` (0 when unknown) is only a hint for the first allocation:
/// one byte over it lets a correct size finish without growing. `read(into,
/// room, error)` returns the bytes it put at `into` (at most `room`); 0 with
/// `error` left 0 is the end, a nonzero `error` a failure. Returns 0 or that
/// error, with `bytes` cleared.
template <class Read>
int ReadToEndWith(std::size_t expectedSize, std::string& bytes, Read read) {
  constexpr std::size_t kMinimumRoom = 64 * 1024;
  bytes.clear();
  bytes.resize(expectedSize > 0 ? expectedSize + 1 : kMinimumRoom);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(std::max(used * 2, used + kMinimumRoom));
    int error = 0;
    std::size_t got = read(bytes.data() + used, bytes.size() - used, error);
    if (error != 0) {
      bytes.clear();
      return error;
    }
    if (got == 0) break;
    used += got;
  }
  bytes.resize(used);
  return 0;
}

}  // namespace lspcolor::platform
