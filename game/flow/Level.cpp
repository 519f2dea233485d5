#include "game/flow/Level.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

namespace {
constexpr std::string_view kTraficNames[] = {"Light", "Bar", "Direct"};
constexpr std::string_view kRaiderNames[] = {"Car", "Humnoid", "Bike"};
}  // namespace

std::span<const std::string_view> enumNames(TraficType) { return kTraficNames; }
std::span<const std::string_view> enumNames(RaiderType) { return kRaiderNames; }

void Level::describe(eng::Describe& d) {}

}  // namespace game
