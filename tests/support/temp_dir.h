// A fresh folder per test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lspcolor::testing {

struct TempDir {
  std::filesystem::path path;

  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  /// Writes `bytes` to a file `name` in the folder; returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
};

/// The whole content of a file, as bytes.
std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace lspcolor::testing
