#pragma once
// Counts heap activity in this program: every malloc, calloc, realloc and operator new (which
// goes through malloc), and every free. C libraries (Bullet's arena, OpenAL) are counted too.
#include <cstdint>

namespace bench {
/// Blocks taken from the heap so far.
std::uint64_t allocations();
/// Blocks given back so far.
std::uint64_t frees();
}  // namespace bench
