#pragma once
// Counts heap blocks taken and given back in the program that links
// tests/support/AllocCounter.cpp, which wraps malloc, calloc, realloc and free (so libraries
// that call them directly, such as the physics engine's arena, are counted too) and routes the
// global operator new and delete through them.
#include <cstdint>

namespace test {
/// Blocks taken from the heap so far.
std::uint64_t allocations();
/// Blocks given back so far.
std::uint64_t frees();
}  // namespace test
