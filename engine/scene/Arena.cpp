/*
 * Serves small blocks from per-class free lists and passes bigger requests to operator new. An
 * empty list is refilled by cutting up a malloc'd chunk; freed blocks return to their list, not to
 * the heap.
 */
#include "engine/scene/Arena.h"

#include <cstdlib>
#include <new>

namespace eng {

namespace {
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 128;  // up to 8 KiB
constexpr std::size_t kChunkBytes = 64 * 1024;

// The link lives inside the free block itself, so it is overwritten once the block is in use.
struct FreeBlock {
  FreeBlock* next;
};

struct ArenaState {
  FreeBlock* free[kClasses] = {};
  std::uint64_t chunks = 0;
  std::uint64_t live = 0;
};

ArenaState& state() {
  static ArenaState s;
  return s;
}

void refill(std::size_t cls) {
  const std::size_t blockSize = (cls + 1) * kGranule;
  std::size_t count = kChunkBytes / blockSize;
  if (count < 4) count = 4;
  char* chunk = static_cast<char*>(std::malloc(blockSize * count));
  if (!chunk) throw std::bad_alloc();
  ++state().chunks;
  for (std::size_t i = 0; i < count; ++i) {
    auto* b = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
    b->next = state().free[cls];
    state().free[cls] = b;
  }
}
}  // namespace

void* RoutineArena::allocate(std::size_t n) {
  if (n == 0) n = 1;
  // 64 bytes give class 0, 65 give class 1 (128-byte blocks), and 8193 give class 128, which goes
  // to the heap uncounted.
  const std::size_t cls = (n - 1) / kGranule;
  if (cls >= kClasses) return ::operator new(n);
  ArenaState& s = state();
  if (!s.free[cls]) refill(cls);
  FreeBlock* b = s.free[cls];
  s.free[cls] = b->next;
  ++s.live;
  return b;
}

// Needs the size passed to allocate, since blocks carry no header.
void RoutineArena::deallocate(void* p, std::size_t n) {
  if (!p) return;
  if (n == 0) n = 1;
  const std::size_t cls = (n - 1) / kGranule;
  if (cls >= kClasses) {
    ::operator delete(p);
    return;
  }
  ArenaState& s = state();
  auto* b = static_cast<FreeBlock*>(p);
  b->next = s.free[cls];
  s.free[cls] = b;
  --s.live;
}

std::uint64_t RoutineArena::heapChunks() {
  return state().chunks;
}
std::uint64_t RoutineArena::liveBlocks() {
  return state().live;
}

}  // namespace eng
