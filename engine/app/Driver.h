#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/Options.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace eng {

class AppBackend;
class Renderer;
class Scene;

/// What a game program adds to the engine's driver.
struct GameHooks {
  std::string programName = "cashlap";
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
  /// In a window run, where Space or Enter holds a touch: the screen point (pixels, origin
  /// bottom-left) of the game's main control now, or nullopt. Empty: the keys do nothing.
  std::function<std::optional<Vec2>(Scene&)> actionPoint;
  /// Makes the renderer of a window run for its backend (its GL context is current). Empty:
  /// the null renderer, which draws nothing (and cannot take screenshots).
  std::function<Result<std::unique_ptr<Renderer>>(AppBackend&)> makeRenderer;
  /// Called once in a window run, right after its first frame was presented (start-up figures).
  std::function<void()> firstPresented;
};

/// Exit codes of the program.
enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitContent = 3 };

/// Parses the command line and runs the program; returns the exit code.
int runMain(int argc, const char* const* argv, const GameHooks& hooks);

/// Runs the scene without window or sound device for the frames or seconds asked
/// (default: 120 seconds of game time).
int runHeadless(const Options& opts, const GameHooks& hooks);

/// Runs the scene in a window with sound until the window is closed (or the frames, seconds
/// or screenshot asked are done). Without a display it says so in one line and runs headless,
/// except for a screenshot, which then fails.
int runWindowed(const Options& opts, const GameHooks& hooks);

}  // namespace eng
