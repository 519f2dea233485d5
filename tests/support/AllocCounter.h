#pragma once
// Counts heap allocations made through operator new in the program that links
// tests/support/AllocCounter.cpp (which replaces the global operator new and delete).
#include <cstdint>

namespace test {
std::uint64_t allocations();
}
