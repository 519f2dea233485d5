#pragma once
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/traffic/TrafficSends.h"

namespace eng {
class GameObject;
}

namespace game {

class Root;
class Level;
class TraficDisplaySystem;

/// Feeds the traffic radar: every vehicle sent onto the road of the level in play raises one
/// radar icon that reaches the top of the radar when the vehicle reaches the runners' route.
///
/// A vehicle counts as sent on the first frame it is seen active on the level's traffic origin
/// (a trip begins there and leaves it on its next frame), so a vehicle sent again right after
/// its last trip, without a frame inactive between, counts too. The lead time is the level's
/// pace times the distance along the traffic path from the origin to the first crossing with
/// the route (garage, then the route points), less half the vehicle's length (its box
/// collider's z), clamped to [minTime, maxTime]; a path that never crosses the route raises
/// nothing. Only while the game status is InLevel: the traffic behind the menu raises nothing.
class RadarFeed : public eng::ComponentT<RadarFeed> {
 public:
  /// Scene-authored; gives the game status (root->manager) and the traffic (root->trafic).
  Root* root = nullptr;
  /// Scene-authored; the radar whose icons are raised.
  TraficDisplaySystem* radar = nullptr;
  /// Shortest and longest flight of an icon, seconds.
  float minTime = 1.f;
  float maxTime = 6.f;

  /// Seconds a vehicle of half length `halfLength` leaving `l`'s traffic origin takes to reach
  /// `l`'s route, unclamped; nothing when the path never crosses the route.
  static std::optional<float> leadTime(const Level& l, float halfLength);

  void describe(eng::Describe& d) override;
  /// Gathers the vehicles of the traffic pools (they never change after loading).
  void start() override;
  void update() override;

 private:
  SendSpotter sends_;
};

}  // namespace game
