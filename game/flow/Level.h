#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Transform;
}

namespace game {

enum class TraficType : std::int32_t { Light = 0, Bar = 1, Direct = 2 };
enum class RaiderType : std::int32_t { Car = 0, Humnoid = 1, Bike = 2 };
std::span<const std::string_view> enumNames(TraficType);
std::span<const std::string_view> enumNames(RaiderType);

/// A level's authored values: a passive record.
class Level : public eng::ComponentT<Level> {
 public:
  TraficType type = TraficType::Light;
  RaiderType typeRaid = RaiderType::Car;
  /// The runners' route, in travel order; the last point ends the lap.
  std::vector<eng::Transform*> points;
  /// The traffic vehicles' path.
  std::vector<eng::Transform*> pointsTrafic;
  eng::Transform* Traficorigin = nullptr;
  eng::Transform* CarOrigin = nullptr;
  eng::Vec2 HumanGap{1.f, 2.f};
  eng::Vec2 TraficGap{1.f, 2.f};
  eng::Vec2 LightGap{2.f, 4.f};
  /// Seconds per scene unit of a traffic vehicle's trip.
  float TrafficSpeed = 0.1f;
  /// Length of the level in seconds.
  float LeveTime = 60.f;
  bool HeavyTrafic = false;
  bool Train = false;

  void describe(eng::Describe& d) override;
};

}  // namespace game
