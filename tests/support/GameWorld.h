#pragma once
// The services every code-built game world starts from: a service root, the tween library, the
// audio manager with a clone template and a music source, an optional physics world, and the
// trace kept in memory. The game's own awake() publishes the static instances (Root::ins,
// AudioManager::ins, TransformAnimations::ins), as in a loaded scene, so a wiring fault shows.
//
//   struct MyWorld : test::GameWorld {
//     MyWorld() { addServices({.physics = true}); /* add what the behaviour needs */ }
//   };
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Root.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/TestScene.h"
#include "tests/support/TraceQuery.h"

namespace test {

struct ServicesOptions {
  bool physics = false;
  /// Seconds of every clip made by clip() unless it says otherwise.
  float clipSeconds = 0.1f;
};

struct GameWorld {
  TestScene ts;
  eng::PhysicsWorld* physics = nullptr;
  game::Root* root = nullptr;
  game::TransformAnimations* tween = nullptr;
  game::AudioManager* audio = nullptr;
  float clipSeconds = 0.1f;

  GameWorld() = default;
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  /// The root, the tween library and the audio manager, wired to each other; the trace from now
  /// on kept in memory.
  void addServices(ServicesOptions o = {}) {
    clipSeconds = o.clipSeconds;
    ts.scene.trace().toMemory();
    if (o.physics) physics = &ts.scene.system<eng::PhysicsWorld>();
    root = &ts.add<game::Root>("Root");
    tween = &ts.add<game::TransformAnimations>("Tween");
    eng::GameObject& a = ts.make("Audio");
    audio = &a.addComponent<game::AudioManager>();
    eng::GameObject& temp = ts.make("AudioTemp");
    temp.addComponent<eng::SoundSource>();
    audio->audioTemp = &temp;
    audio->self = &ts.make("Music", &a).addComponent<eng::SoundSource>();
    root->Tanim = tween;
    root->audioM = audio;
  }

  /// A silent clip under `name` (made once, then found), `seconds` long (default clipSeconds).
  eng::SoundClip* clip(const std::string& name, float seconds = -1.f) {
    if (auto* c = ts.scene.assets().find<eng::SoundClip>(name)) return c;
    const int rate = 1000;
    const float s = seconds >= 0.f ? seconds : clipSeconds;
    return ts.scene.assets().add<eng::SoundClip>(
        name,
        std::make_unique<eng::SoundClip>(
            std::vector<float>(static_cast<std::size_t>(s * static_cast<float>(rate)), 0.f), rate));
  }

  /// Awakes the scene (the services publish themselves).
  void awake() { ts.awake(); }

  /// Trace lines of event `ev` that contain every one of `parts`.
  std::vector<std::string> events(std::string_view ev,
                                  const std::vector<std::string>& parts = {}) const {
    return traceEvents(ts.scene.trace(), ev, parts);
  }
  static double number(const std::string& line, std::string_view key) {
    return traceNumber(line, key);
  }
};

}  // namespace test
