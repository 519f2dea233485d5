#pragma once
// Counts heap allocations made through operator new in this program.
#include <cstdint>

namespace bench {
std::uint64_t allocations();
}
