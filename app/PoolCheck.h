#pragma once
#include <string>

namespace eng {
class Scene;
}

namespace app {

/// Checks the game's pools: every runner slot, vehicle, pedestrian, money item, notification
/// and radar icon is in exactly one of its pool's lists, and none is held twice. The first
/// check counts each pool; later ones also check that nothing was lost or added.
class PoolCheck {
 public:
  /// Empty when every pool is sound, else one line naming the pool and the fault.
  std::string check(eng::Scene& scene);

 private:
  bool counted_ = false;
  std::size_t counts_[16] = {};
};

}  // namespace app
