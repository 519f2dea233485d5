#pragma once
#include <optional>

#include "engine/app/Driver.h"
#include "engine/core/Math.h"

namespace eng {
class Scene;
}

namespace app {

/// The cashlap program's additions to the engine's driver: its components, the bundled scene,
/// the bot (headless runs, or --bot in a window), the account of a run and the action keys'
/// point. The program and the tests that run the game in-process share it.
eng::GameHooks cashlapHooks();

/// Where Space or Enter holds a touch: the push button's sensor as the touch sensor's camera
/// sees it on the current screen (pixels, origin bottom-left); nullopt when it is not on screen.
std::optional<eng::Vec2> pushButtonScreenPoint(eng::Scene& scene);

}  // namespace app
