/*
 * Turns one RunSetup into a loaded scene in two stages: a prepare callback handed to loadSceneFile
 * installs the systems the scene starts with, and the remaining steps run on the scene it returns,
 * only when loading succeeded.
 */
#include "engine/app/RunSetup.h"

#include "engine/app/AppBackend.h"
#include "engine/app/LivePointer.h"
#include "engine/load/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiInput.h"
#include "engine/scene/Scene.h"

namespace eng {

Result<std::unique_ptr<Scene>> setUpRun(RunSetup setup) {
  SceneSetup scene;
  scene.seed = setup.seed;
  // The lambda borrows the local setup and moves the script and renderer out of it, so it serves a
  // single call, made before this function returns.
  scene.prepare = [&](Scene& s) {
    if (setup.trace) setup.trace(s);
    s.trace().event("run", {{"scene", setup.scenePath},
                            {"seed", static_cast<long long>(setup.seed)},
                            {"dt", setup.traceDt}});
    s.setPlatform(setup.platform);
    if (setup.prepare) setup.prepare(s);
    AppEvents none;
    // The events of this poll are dropped; only what it writes to the input is kept.
    if (setup.backend) setup.backend->poll(s.input(), none);
    AudioSystem::install(s, setup.audio);
    s.system<PhysicsWorld>();
    // Tests the script before the block below moves it away.
    if (setup.window)
      s.addSystem(std::make_unique<LivePointer>(setup.script.empty(), setup.actionPoint));
    if (!setup.script.empty())
      s.addSystem(std::make_unique<PointerScript>(std::move(setup.script), setup.scriptScreen,
                                                  !setup.window));
    s.addSystem(setup.renderer ? std::move(setup.renderer) : makeNullRenderer());
  };
  auto loaded = loadSceneFile(setup.scenePath, scene);
  if (!loaded) return loaded;
  if (setup.afterLoad) setup.afterLoad(**loaded);
  (*loaded)->addSystem(std::make_unique<UiInput>());
  return loaded;
}

}  // namespace eng
