#pragma once
// The bundled scene as the game tests load it: engine and game components registered, silent
// sound, real physics, on the caller's in-memory platform (which must outlive the scene).
#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Result.h"
#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"

namespace test {

inline eng::Result<std::unique_ptr<eng::Scene>> loadBundledScene(eng::Platform& platform) {
  eng::registerEngineComponents();
  game::registerGameComponents();
  eng::SceneSetup setup;
  setup.prepare = [&platform](eng::Scene& s) {
    s.setPlatform(&platform);
    eng::AudioSystem::install(s, eng::AudioSystem::Output::Null);
    s.system<eng::PhysicsWorld>();
  };
  return eng::loadSceneFile(CASHLAP_CONTENT_DIR "/scene.json", setup);
}

}  // namespace test
