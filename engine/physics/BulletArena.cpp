// Recycling allocator behind every Bullet allocation (see detail/BulletCommon.h).
//
// Blocks are grouped in power-of-two size classes from 16 bytes to 1 MiB; a freed block goes on
// its class's free list and is handed out again, so a world that keeps adding and removing the
// same kinds of objects stops calling the heap once it has warmed up. Larger blocks (and blocks
// that need more than 16-byte alignment) go to the heap directly. Each block carries a 16-byte
// header: the raw pointer and the size class. Main thread only, like the rest of physics.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/physics/detail/BulletCommon.h"

namespace eng::physics_detail {

namespace {

constexpr std::size_t kHeader = 16;
constexpr int kClasses = 17;  // 16 B .. 1 MiB
constexpr int kDirect = 255;  // not recycled
constexpr std::size_t kMinBlock = 16;

struct FreeBlock {
  FreeBlock* next;
};

FreeBlock* gFree[kClasses] = {};
std::uint64_t gHeap = 0;

int classOf(std::size_t n) {
  std::size_t s = kMinBlock;
  for (int c = 0; c < kClasses; ++c, s <<= 1)
    if (n <= s) return c;
  return kDirect;
}

void* arenaAlloc(std::size_t size, int alignment) {
  if (alignment > 16) {
    const std::size_t a = static_cast<std::size_t>(alignment);
    void* raw = std::malloc(size + a + kHeader);
    if (!raw) return nullptr;
    ++gHeap;
    auto base = reinterpret_cast<std::uintptr_t>(raw) + kHeader;
    base = (base + a - 1) & ~(a - 1);
    auto* p = reinterpret_cast<unsigned char*>(base);
    *reinterpret_cast<void**>(p - 16) = raw;
    *reinterpret_cast<std::uint32_t*>(p - 8) = kDirect;
    return p;
  }
  const int c = classOf(size);
  unsigned char* raw;
  if (c != kDirect && gFree[c]) {
    raw = reinterpret_cast<unsigned char*>(gFree[c]);
    gFree[c] = gFree[c]->next;
  } else {
    const std::size_t bytes = c == kDirect ? size : (kMinBlock << c);
    raw = static_cast<unsigned char*>(std::malloc(bytes + kHeader));
    if (!raw) return nullptr;
    ++gHeap;
  }
  unsigned char* p = raw + kHeader;
  *reinterpret_cast<void**>(p - 16) = raw;
  *reinterpret_cast<std::uint32_t*>(p - 8) = static_cast<std::uint32_t>(c);
  return p;
}

void arenaFree(void* ptr) {
  if (!ptr) return;
  auto* p = static_cast<unsigned char*>(ptr);
  void* raw = *reinterpret_cast<void**>(p - 16);
  const auto c = static_cast<int>(*reinterpret_cast<std::uint32_t*>(p - 8));
  if (c == kDirect) {
    std::free(raw);
    return;
  }
  auto* b = static_cast<FreeBlock*>(raw);
  b->next = gFree[c];
  gFree[c] = b;
}

}  // namespace

void installBulletArena() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  btAlignedAllocSetCustomAligned(&arenaAlloc, &arenaFree);
}

std::uint64_t bulletArenaHeapAllocations() {
  return gHeap;
}

}  // namespace eng::physics_detail
