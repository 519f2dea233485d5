#pragma once
// Private to engine/physics: collider pairs as sorted keys, and which pairs began to touch.
// Plain integers only, so the rules can be checked without the backend.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace eng::physics_detail {

/// The key of the pair of colliders with world-entry ids `a` and `b`, in either order: the
/// lower id in the high half, so keys sort by the lower, then the higher id.
constexpr std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
  return a < b ? (static_cast<std::uint64_t>(a) << 32) | b
               : (static_cast<std::uint64_t>(b) << 32) | a;
}
/// The lower id of a pair key.
constexpr std::uint32_t lowerId(std::uint64_t key) {
  return static_cast<std::uint32_t>(key >> 32);
}
/// The higher id of a pair key.
constexpr std::uint32_t higherId(std::uint64_t key) {
  return static_cast<std::uint32_t>(key);
}

/// The pairs that started touching: the keys of `now` that are not in `before`, in order.
/// Both are sorted without repeats. `begun` is cleared first (and reuses its storage).
inline void startedTouching(std::span<const std::uint64_t> before,
                            std::span<const std::uint64_t> now, std::vector<std::uint64_t>& begun) {
  begun.clear();
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                      std::back_inserter(begun));
}

/// Sorts `keys` and drops repeats, in place.
inline void sortUnique(std::vector<std::uint64_t>& keys) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

}  // namespace eng::physics_detail
