#pragma once
#include <cstddef>
#include <cstdint>

namespace eng {

/// Recycling allocator for coroutine frames. Blocks are grouped in size classes of 64 bytes up
/// to 8 KiB; a freed block goes back on its class's free list and is handed out again, so steady
/// play allocates nothing. Larger frames fall back to the global heap. Main thread only.
class RoutineArena {
 public:
  static void* allocate(std::size_t n);
  static void deallocate(void* p, std::size_t n);
  /// Number of chunks taken from the heap so far (grows only while the arena warms up).
  static std::uint64_t heapChunks();
  /// Blocks currently handed out.
  static std::uint64_t liveBlocks();
};

}  // namespace eng
