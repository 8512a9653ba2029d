// The C library's tokens of each file named, for the tests of the other
// front ends to compare theirs with: for each file its name on a line of
// its own after "file ", then a line per token, "kind start end depth"
// (the kind by name, byte offsets, the depth of a parenthesis, else 0).
// Settings by name as NAME=VALUE arguments before the files:
//   lspcolor_token_dump syntax=autolisp a.lsp b.lsp
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "lib/lspcolor.h"

int main(int argc, char** argv) {
  void* const settings = lspcolor_options_new();
  if (settings == nullptr) return 1;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const std::size_t equals = argument.find('=');
    if (equals != std::string_view::npos && argument.find('/') == std::string_view::npos) {
      if (lspcolor_options_set(settings, argument.data(), equals, argument.data() + equals + 1,
                               argument.size() - equals - 1) != LSPCOLOR_OK) {
        std::fprintf(stderr, "token_dump: the setting %s is refused\n", argv[i]);
        return 2;
      }
      continue;
    }
    std::ifstream in(argv[i], std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::printf("file %s\n", argv[i]);
    lspcolor_token* tokens = nullptr;
    size_t count = 0;
    if (!in.is_open() || lspcolor_tokens_with_settings(text.data(), text.size(), settings, &tokens, &count) != LSPCOLOR_OK) {
      std::printf("refused\n");
      status = 1;
      continue;
    }
    for (size_t t = 0; t < count; ++t) {
      const int kind = LSPCOLOR_TOKEN_KIND(tokens[t].kind);
      std::printf("%s %zu %zu %d\n", lspcolor_token_kind_name(static_cast<size_t>(kind)), tokens[t].start,
                  tokens[t].start + tokens[t].length, LSPCOLOR_TOKEN_DEPTH(tokens[t].kind));
    }
    lspcolor_free(tokens);
  }
  lspcolor_free(settings);
  return status;
}
