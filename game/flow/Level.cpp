/*
 * Exposes a level's authored values by name and supplies the name tables of its two enums; the
 * code that plays the level reads the fields directly.
 */
#include "game/flow/Level.h"

#include "engine/scene/Describe.h"

namespace game {

namespace {
// Listed in the order of TraficType's values: position 1 is Bar, whose value is 1.
constexpr std::string_view kTraficNames[] = {"Light", "Bar", "Direct"};
// Must follow RaiderType in the same way, so a new enumerator needs its name at the matching
// position.
constexpr std::string_view kRaiderNames[] = {"Car", "Humnoid", "Bike"};
}  // namespace

std::span<const std::string_view> enumNames(TraficType) {
  return kTraficNames;
}
std::span<const std::string_view> enumNames(RaiderType) {
  return kRaiderNames;
}

void Level::describe(eng::Describe& d) {
  d.field("type", type);
  d.field("typeRaid", typeRaid);
  d.field("points", points);
  d.field("pointsTrafic", pointsTrafic);
  d.field("Traficorigin", Traficorigin);
  d.field("CarOrigin", CarOrigin);
  d.field("HumanGap", HumanGap);
  d.field("TraficGap", TraficGap);
  d.field("LightGap", LightGap);
  d.field("TrafficSpeed", TrafficSpeed);
  d.field("LeveTime", LeveTime);
  d.field("HeavyTrafic", HeavyTrafic);
  d.field("Train", Train);
}

}  // namespace game
