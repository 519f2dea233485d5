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
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Root.h"
#include "game/pedestrians/HumanManager.h"
#include "game/pedestrians/HumanUnit.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/TestScene.h"
#include "tests/support/TraceQuery.h"

namespace test {

/// The parts of one pedestrian, for checks.
struct Pedestrian {
  game::HumanUnit* unit = nullptr;
  eng::CapsuleCollider* col = nullptr;
  eng::Transform* mesh = nullptr;
  eng::Sprite* icon = nullptr;
  eng::ParticleEffect* stars = nullptr;
  eng::GameObject& obj() const { return unit->gameObject(); }
  eng::Vec3 pos() const { return unit->transform().position(); }
};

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

  /// A pooled pedestrian of `crowd`, built like the authored one and inactive: tag "Human", a
  /// solid capsule of `radius` (moved by code, no rigid body) reaching the ground 0.33 below
  /// it, a star burst, a body child and a hidden money icon.
  Pedestrian addPedestrian(game::HumanManager& crowd, const std::string& name, float radius) {
    Pedestrian p;
    eng::GameObject& o = ts.make(name);
    o.setTag("Human");
    p.col = &o.addComponent<eng::CapsuleCollider>();
    p.col->radius = radius;
    p.col->height = 1.8f;
    p.col->center = {0, 0.57f, 0};
    p.stars = &o.addComponent<eng::ParticleEffect>();
    p.unit = &o.addComponent<game::HumanUnit>();
    p.mesh = &ts.make("Mesh", &o).transform();
    eng::GameObject& icon = ts.make("Icon", &o);
    p.icon = &icon.addComponent<eng::Sprite>();
    icon.setActive(false);
    p.unit->mang = &crowd;
    p.unit->stars = p.stars;
    p.unit->HumanMesh = p.mesh;
    p.unit->currencyIcon = p.icon;
    o.setActive(false);
    crowd.InGameHuman.push_back(p.unit);
    return p;
  }

  /// A pooled traffic vehicle with its engine source, inactive. With `body`, built like the
  /// authored prefab: tagged "Trafic", a kinematic rigid body with a solid box (runners crash
  /// into it), and a child "Nose", also tagged "Trafic", with a trigger box reaching ahead of
  /// the vehicle (+z): runners honk when they enter it, and the vehicle honks when a
  /// pedestrian's collider does.
  template <class V>
  V& addVehicle(const std::string& name, bool body) {
    eng::GameObject& o = ts.make(name);
    V& v = o.addComponent<V>();
    v.SourceAudio = &o.addComponent<eng::SoundSource>();
    if (body) {
      o.setTag("Trafic");
      o.addComponent<eng::RigidBody>().setKinematic(true);
      o.addComponent<eng::BoxCollider>().size = {1.f, 1.f, 2.f};
      eng::GameObject& nose = ts.make("Nose", &o);
      nose.setTag("Trafic");
      auto& trigger = nose.addComponent<eng::BoxCollider>();
      trigger.isTrigger = true;
      trigger.size = {1.5f, 1.f, 2.f};
      trigger.center = {0.f, 0.f, 2.f};
    }
    o.setActive(false);
    return v;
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
