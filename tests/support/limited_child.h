// Runs a piece of a test in a child process whose address space may grow
// only so far, so that the code under test meets a real lack of memory.
// POSIX only; meaningless under sanitizers, which reserve terabytes.
#pragma once

#include <cstddef>
#include <functional>

namespace lspcolor::testing {

/// Forks; the child lets its address space grow by at most `moreBytes`
/// beyond what it has, runs `body` and exits with its result (0 to 255).
/// Returns that exit status, or -1 when the child ended otherwise.
int RunWithLittleMemory(std::size_t moreBytes, const std::function<int()>& body);

}  // namespace lspcolor::testing
