#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include "engine/app/Options.h"

namespace eng {

class Scene;

/// What a game program adds to the engine's driver.
struct GameHooks {
  /// Names the program in messages and its folder of user data (preferences).
  std::string programName = "game";
  std::string version = "0";
  /// The scene run when --scene is not given.
  std::string bundledScene;
  /// Flags without values the game accepts besides the engine's own.
  std::vector<std::string> extraFlags;
  /// Registers the game's component types (called once, before loading).
  std::function<void()> registerComponents;
  /// Called after the scene is loaded and before the first frame.
  std::function<void(Scene&, const Options&)> afterLoad;
  /// Called after every frame (bots, recorders); return false to stop the run early.
  std::function<bool(Scene&)> afterFrame;
  /// Writes a short account of the run (status, scores) to `out`.
  std::function<void(Scene&, std::FILE* out)> summary;
};

/// Exit codes of the program.
enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitContent = 3 };

/// Parses the command line and runs the program; returns the exit code.
int runMain(int argc, const char* const* argv, const GameHooks& hooks);

/// Runs the scene without window or sound device for the frames or seconds asked
/// (default: 120 seconds of game time).
int runHeadless(const Options& opts, const GameHooks& hooks);

}  // namespace eng
