#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Options.h"
#include "engine/app/PointerScript.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace eng {

class AppBackend;
struct WindowConfig;
class Renderer;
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
  /// Options with one value the game accepts besides the engine's own.
  std::vector<std::string> extraValueOptions;
  /// --help lines for the game's own options.
  std::string extraHelp;
  /// --help's first paragraph, what the program does (empty: the game's window or headless).
  std::string about;
  /// The program only runs headless (a recorder, say): --headless is implied and the window's
  /// options are not offered.
  bool headlessOnly = false;
  /// Checks the values of the game's own options (run once, before anything else runs); an
  /// Error is a usage error, its message one line.
  std::function<Result<void>(const Options&)> checkOptions;
  /// Whether the game plays this run itself (a bot): then its progress is kept in memory
  /// unless --prefs names a file.
  std::function<bool(const Options&)> playsItself;
  /// Registers the game's component types (called once, before loading).
  std::function<void()> registerComponents;
  /// Called while the scene is set up, before the driver installs its own systems: a system
  /// installed here is kept (an audio system with a real output, for instance).
  std::function<void(Scene&, const Options&)> prepare;
  /// Called after the scene is loaded and before the first frame.
  std::function<void(Scene&, const Options&)> afterLoad;
  /// Called after every frame (bots, recorders); return false to stop the run early.
  std::function<bool(Scene&)> afterFrame;
  /// Writes the game's lines of the account of a run (which levels were cleared or failed,
  /// where play stands) to `out`; the driver adds where the progress went.
  std::function<void(Scene&, std::FILE* out)> summary;
  /// In a window run, where Space or Enter holds a touch: the screen point (pixels, origin
  /// bottom-left) of the game's main control now, or nullopt. Empty: the keys do nothing.
  std::function<std::optional<Vec2>(Scene&)> actionPoint;
  /// Makes the renderer of a window run for its backend (its GL context is current). Empty:
  /// the null renderer, which draws nothing (and cannot take screenshots).
  std::function<Result<std::unique_ptr<Renderer>>(AppBackend&)> makeRenderer;
  /// Opens the window backend of a window run (the desktop's is makeWindowBackend(), beside
  /// the backends in engine/window); `mustBeSeen` refuses a video layer that shows nothing.
  /// Empty: the program has no window, and a window run falls back to headless.
  std::function<Result<std::unique_ptr<AppBackend>>(const WindowConfig&, bool mustBeSeen)>
      openWindow;
  /// Called once in a window run, right after its first frame was presented (start-up figures).
  std::function<void()> firstPresented;
};

/// Exit codes of the program (a run stopped by SIGINT or SIGTERM exits 128 + the signal).
enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitContent = 3 };

/// One run, fully checked: what parseOptions() read, and what it means for this program.
struct RunPlan {
  Options options;
  /// The scene file to load (the bundled scene when --scene is not given).
  std::string scenePath;
  /// The pointer script, read and parsed (empty: none).
  std::vector<PointerScript::Event> script;
  /// The program plays the run itself (a bot), or a script or screenshot does: its progress
  /// stays in memory unless --prefs names a file.
  bool unattended = false;
  /// How the program was started (its argv[0]), for the account's hint on how to see the game;
  /// empty: the program's name.
  std::string invokedAs;
};

/// A plan, or why there is none: the exit code and one line.
struct Planned {
  std::optional<RunPlan> plan;
  int exitCode = kExitOk;
  std::string message;
};

/// Checks parsed options once, every value and path, before anything is opened or written:
/// the program's own values (GameHooks::checkOptions), the paths (checkOptionPaths), the
/// screenshot's target and renderer, the pointer script (read and parsed: a bad one is a
/// content error).
Planned planRun(const Options& options, const GameHooks& hooks);

/// Where a run's progress is kept: --prefs when given; else, for a person's window run, the
/// user's data folder; else nowhere but memory (empty).
std::string progressPath(const RunPlan& plan, bool headless, const GameHooks& hooks);

/// Runs a plan: headless, or in a window (which falls back to headless, saying so in one line,
/// when no window can be shown; a screenshot then fails). Outputs (the trace) are opened here,
/// after everything was checked, and a failed run leaves an existing trace file as it was.
/// SIGINT and SIGTERM end the run at the next frame or loading step, as its end would.
int runPlan(const RunPlan& plan, const GameHooks& hooks);

/// parseOptions(), --help and --version, planRun(), runPlan(): the program's main.
int runMain(int argc, const char* const* argv, const GameHooks& hooks);

}  // namespace eng
