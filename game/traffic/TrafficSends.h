#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace game {

class Level;
class TraficManager;

/// Where along a->b (0..1) the segment first meets c->d on the ground (x, z), or a negative
/// value when it does not; parallel segments (a road along the route) never meet.
float groundMeet(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, eng::Vec2 d);

/// A point on the ground plane: (x, z) of `p`.
inline eng::Vec2 groundOf(const eng::Vec3& p) {
  return {p.x, p.z};
}

/// Where a level's traffic path crosses its route, and how far along the path (scene units)
/// from the traffic origin.
struct PathCrossing {
  eng::Vec3 position{0.f};
  float along = 0.f;
};

/// The crossings of `l`'s traffic path (origin, then its nodes) with its route (runner origin,
/// then its points), in the order a vehicle meets them; two route legs meeting at a corner on
/// the path give one crossing.
std::vector<PathCrossing> pathCrossings(const Level& l);

/// Spots each vehicle of the traffic pools as it is sent, the way a player sees it: a vehicle
/// is sent on the first frame it is active on the level's traffic origin (a trip begins there
/// and leaves it on its next frame), so one sent again right after its last trip, with no frame
/// inactive between, counts too.
class SendSpotter {
 public:
  /// Gathers the vehicles of `t`'s pools (they never change after loading).
  void watch(const TraficManager& t);
  void clear() { vehicles_.clear(); }

  /// Once a frame: calls `sent(halfLength)` for each vehicle newly on `origin` when `counting`
  /// (its half length is half its box collider's z, scaled); every vehicle is tracked either way.
  template <class F>
  void look(const eng::Transform* origin, bool counting, F&& sent) {
    for (Watched& v : vehicles_) {
      const bool on = onOrigin(v, origin);
      if (on && !v.onOrigin && counting) sent(v.halfLength);
      v.onOrigin = on;
    }
  }

 private:
  struct Watched {
    eng::GameObject* obj = nullptr;
    float halfLength = 0.f;
    bool onOrigin = false;  // seen active on the traffic origin at the last frame
  };
  void add(eng::GameObject& o);
  static bool onOrigin(const Watched& v, const eng::Transform* origin);
  std::vector<Watched> vehicles_;
};

}  // namespace game
