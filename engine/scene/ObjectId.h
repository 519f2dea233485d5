#pragma once
#include <cstdint>

namespace eng {

/// Identifies a GameObject slot of a scene with a generation, so that a stale id (its object
/// destroyed, the slot reused) is detected instead of dereferenced.
struct ObjectId {
  std::uint32_t index = 0xFFFFFFFFu;
  std::uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
};

}  // namespace eng
