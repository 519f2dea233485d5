#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/traffic/TrafficSends.h"

namespace eng {
class GameObject;
class Sprite;
}  // namespace eng

namespace game {

class Root;
class Level;

/// Warns at each crossing of the runners' route with the level's traffic path before a vehicle
/// gets there: a mark over the crossing shows from `lead` seconds before a vehicle's front
/// reaches it until its back has left it (`clearance` later), blinking.
///
/// The arrival is known from the traffic's own timetable, as the radar knows it: a vehicle is
/// seen sent on the first frame it is active on the level's traffic origin, and from there it
/// travels the path at the level's pace (seconds per unit). Only while the game status is
/// InLevel; the traffic behind the menu warns of nothing.
class CrossingWarning : public eng::ComponentT<CrossingWarning> {
 public:
  /// Scene-authored; gives the status (root->manager) and the traffic (root->trafic).
  Root* root = nullptr;
  /// Scene-authored pool of marks, one per crossing (a level with more crossings warns at the
  /// first ones only); each mark is an object placed over its crossing when a level is in play,
  /// and shown only while a vehicle is due there.
  std::vector<eng::GameObject*> marks;
  /// Seconds before a vehicle's front reaches a crossing that its mark shows.
  float lead = 1.5f;
  /// Blinks a second (between 70 % and all of the mark's authored alpha).
  float blinkRate = 3.f;

  /// Where a level's traffic path crosses its route, and how far along the path (scene units)
  /// from the traffic origin.
  using Crossing = PathCrossing;
  /// The crossings of `l`'s traffic path (origin, then its nodes) with its route (runner origin,
  /// then its points), in the order a vehicle meets them.
  static std::vector<Crossing> crossings(const Level& l);

  /// Whether the mark of crossing `i` shows now.
  bool warning(std::size_t i) const;

  void describe(eng::Describe& d) override;
  void start() override;
  void update() override;

 private:
  /// One vehicle due at one crossing: its mark shows over [from, to) of scene time.
  struct Due {
    std::size_t crossing = 0;
    double from = 0.0;
    double to = 0.0;
  };
  void place(const Level* l);
  SendSpotter sends_;
  std::vector<Crossing> crossings_;
  std::vector<Due> due_;
  std::vector<eng::Sprite*> sprites_;
  std::vector<float> alpha_;
  const Level* placedFor_ = nullptr;
};

}  // namespace game
