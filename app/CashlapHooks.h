#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Bot.h"
#include "engine/app/Driver.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace eng {
class Platform;
class Scene;
}  // namespace eng

namespace app {

/// The cashlap program's additions to the engine's driver: its components, the bundled scene,
/// the bot (headless runs, or --bot in a window), the account of a run and the action keys'
/// point. The program and the tests that run the game in-process share it.
eng::GameHooks cashlapHooks();

/// Checks the values of the program's own options (--bot) before anything runs; the Error is
/// one line for a usage error.
eng::Result<void> checkBotOptions(const eng::Options& o);

/// Loads the scene at `path` as a headless run of the game plays it, for the tools and tests that
/// run the game in-process, through the engine's one set-up of a run (eng::setUpRun): the game's
/// components, `platform` (it must outlive the scene), the default screen, silent sound,
/// physics, then `bot` as the pointer source (none for Bot::Kind::Off) and the screen buttons'
/// hit-testing after it. `traceInMemory` keeps the event trace (its "run" event first); `traits`
/// shape a human-like bot.
eng::Result<std::unique_ptr<eng::Scene>> loadHeadlessGame(const std::string& path,
                                                          eng::Platform& platform,
                                                          std::uint64_t seed, Bot::Kind bot,
                                                          bool traceInMemory = true,
                                                          const HumanTraits& traits = {});

/// Where Space or Enter holds a touch: the push button's sensor as the touch sensor's camera
/// sees it on the current screen (pixels, origin bottom-left); nullopt when it is not on screen.
std::optional<eng::Vec2> pushButtonScreenPoint(eng::Scene& scene);

}  // namespace app
