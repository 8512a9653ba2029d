// Writes a library of FILES AutoLISP sources, the same for the same seed:
// 100 files a folder, each with a few commented functions that call
// built-ins and the functions of other files, some loading another file.
//   gen_library FOLDER FILES [SEED]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Random {
  std::uint64_t state;
  std::uint64_t Next() {  // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
};

constexpr const char* kBuiltIns[] = {"setq", "princ", "strcat", "car", "cdr", "cons", "list", "polar", "distance",
                                     "entget", "ssget", "getpoint", "command", "mapcar", "nth", "itoa", "rtos"};

std::string Number(std::size_t value, int digits) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return text;
}

std::string FileName(std::size_t file) {
  std::string name(1, 'f');
  return name.append(Number(file, 6));
}

std::string Body(Random& random, std::size_t files) {
  std::string body;
  const std::size_t calls = 3 + random.Below(6);
  for (std::size_t call = 0; call < calls; ++call) {
    body.append("  (");
    if (random.Below(3) == 0) {
      const std::size_t other = random.Below(files);
      body.append(FileName(other)).append("-").append(std::to_string(random.Below(3)));
      body.append(" \"").append(std::to_string(call)).append("\")\n");
    } else {
      body.append(kBuiltIns[random.Below(std::size(kBuiltIns))]);
      body.append(" pt ").append(std::to_string(random.Below(1000))).append(" \"LAYER-");
      body.append(std::to_string(call)).append("\")\n");
    }
  }
  return body;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fputs("Usage: gen_library FOLDER FILES [SEED]\n", stderr);
    return 1;
  }
  const std::filesystem::path root = argv[1];
  const std::size_t files = std::strtoull(argv[2], nullptr, 10);
  Random random{argc > 3 ? std::strtoull(argv[3], nullptr, 10) | 1 : 42};
  for (std::size_t file = 0; file < files; ++file) {
    const std::filesystem::path folder = root / std::string(1, 'd').append(Number(file / 100, 4));
    if (file % 100 == 0) std::filesystem::create_directories(folder);
    std::string text = ";;; ";
    text.append(FileName(file)).append(".lsp: generated\n");
    if (random.Below(4) == 0) text.append("(load \"").append(FileName(random.Below(files))).append("\")\n");
    for (std::size_t definition = 0; definition < 3; ++definition) {
      text.append(";; Does step ").append(std::to_string(definition)).append(" of the job.\n");
      text.append("(defun ").append(FileName(file)).append("-").append(std::to_string(definition));
      text.append(" (pt / a b)\n").append(Body(random, files)).append("  (princ))\n\n");
    }
    const std::filesystem::path path = folder / FileName(file).append(".lsp");
    FILE* out = std::fopen(path.string().c_str(), "wb");
    if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
      std::fprintf(stderr, "gen_library: can't write %s\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}
