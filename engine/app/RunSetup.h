#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/PointerScript.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace eng {

class AppBackend;
class Platform;
class Renderer;
class Scene;

/// What one run adds to its scene file: the one description of an app that the desktop (window
/// or headless), the browser and the tests set their runs up from. Each platform's loop then
/// only runs frames.
struct RunSetup {
  std::string scenePath;
  std::uint64_t seed = 1;
  /// The frame time the trace's "run" event records (0: real time).
  float traceDt = 0.f;
  /// The scene's platform; must outlive the scene.
  Platform* platform = nullptr;
  /// Polled once while the scene is set up, so the screen has its size from the start; must
  /// outlive the loading. A window's backend, or a headless one.
  AppBackend* backend = nullptr;
  /// A window run: the pointer is the backend's (a LivePointer, fed by the loop), unless a
  /// script replaces it. Headless: only the script, if any.
  bool window = false;
  AudioSystem::Output audio = AudioSystem::Output::Null;
  /// The scripted pointer (empty: none) and the screen its points are in (pixels).
  std::vector<PointerScript::Event> script;
  Vec2 scriptScreen{540.f, 960.f};
  /// In a window, where Space or Enter holds a touch (see LivePointer).
  std::function<std::optional<Vec2>(Scene&)> actionPoint;
  /// Draws the frames; null: the null renderer.
  std::unique_ptr<Renderer> renderer;
  /// Called first on the new scene, before anything else is written: attach the trace's sink.
  std::function<void(Scene&)> trace;
  /// Called once the platform is set and before the engine's systems: platform hooks and the
  /// game's own systems (one installed here is kept, an audio output of its choice, say).
  std::function<void(Scene&)> prepare;
  /// Called after the scene is loaded: pointer sources of the game's own (a bot).
  std::function<void(Scene&)> afterLoad;
};

/// Loads the scene with everything of `setup`, in the one order that works: the trace's sink
/// and its "run" event, the platform, the caller's prepare, the screen (one poll of the
/// backend), audio, physics, the pointer sources (the backend's or the script), the renderer;
/// after the load the caller's afterLoad, then the screen buttons' hit-testing (UiInput), after
/// every pointer source has written the pointer for the frame. The renderer draws in the
/// render phase, after every other system's late step. The Error is the loader's.
Result<std::unique_ptr<Scene>> setUpRun(RunSetup setup);

}  // namespace eng
