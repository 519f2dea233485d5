#pragma once
// A small traffic scene: service root, tween library, audio manager, a traffic scheduler with
// pools of every vehicle kind, and levels with a traffic origin and path built in code.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Level.h"
#include "game/flow/Root.h"
#include "game/traffic/CopCar.h"
#include "game/traffic/TaxiCar.h"
#include "game/traffic/TraficManager.h"
#include "game/traffic/TrainUnit.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/TestScene.h"

namespace test {

struct TrafficScene {
  TestScene ts;
  game::Root* root = nullptr;
  game::AudioManager* audio = nullptr;
  game::TransformAnimations* tween = nullptr;
  game::TraficManager* trafic = nullptr;

  eng::PhysicsWorld* physics = nullptr;

  /// With `bodies`, the physics world is installed and every vehicle is built like the authored
  /// prefab (see vehicle()).
  explicit TrafficScene(int cops = 2, int taxis = 2, int heavies = 2, int trains = 2,
                        bool bodies = false)
      : bodies_(bodies) {
    if (bodies) physics = &ts.scene.system<eng::PhysicsWorld>();
    eng::GameObject& r = ts.make("Root");
    root = &r.addComponent<game::Root>();
    tween = &ts.add<game::TransformAnimations>("Tween");
    audio = &ts.add<game::AudioManager>("Audio");
    trafic = &ts.add<game::TraficManager>("Trafic");
    root->audioM = audio;
    buildAudio();
    root->Tanim = tween;
    root->trafic = trafic;
    trafic->root = root;
    for (int i = 0; i < cops; ++i) trafic->CopsInGame.push_back(&vehicle<game::CopCar>("Cop", i));
    for (int i = 0; i < taxis; ++i)
      trafic->TaxiInGame.push_back(&vehicle<game::TaxiCar>("Taxi", i));
    for (int i = 0; i < heavies; ++i)
      trafic->HeavyVehicleInGame.push_back(&vehicle<game::TaxiCar>("Heavy", i));
    for (int i = 0; i < trains; ++i)
      trafic->TrainInGame.push_back(&vehicle<game::TrainUnit>("Train", i));
  }

  /// Awakes the scene and records the trace in memory.
  void awake() {
    ts.awake();
    game::Root::ins = root;
    game::AudioManager::ins = audio;
    game::TransformAnimations::ins = tween;
    ts.scene.trace().toMemory();
  }

  /// Takes the audio manager out of the service root: no sounds, and no random draws for the
  /// horn's clip variants, so scripted draws reach the scheduler alone.
  void silence() { root->audioM = nullptr; }

  /// One short clip per sound the traffic plays, and a clone template for one-shots.
  void buildAudio() {
    eng::GameObject& temp = ts.make("audioTemp");
    temp.addComponent<eng::SoundSource>();
    audio->audioTemp = &temp;
    audio->CarEngineLoop = clip("CarEngineLoop");
    audio->TrainEnigne = clip("TrainEnigne");
    audio->TrainHorn = clip("TrainHorn");
    audio->TrainBell = clip("TrainBell");
    audio->Horn = {clip("Horn0"), clip("Horn1")};
  }
  eng::SoundClip* clip(const std::string& name) {
    std::vector<float> samples(100, 0.f);  // 0.1 s
    return ts.scene.assets().add(name, std::make_unique<eng::SoundClip>(std::move(samples), 1000));
  }

  /// A pooled vehicle, inactive. With bodies, built like the authored prefab: tagged "Trafic",
  /// a kinematic rigid body with a solid box (runners crash into it), and a child "Nose", also
  /// tagged "Trafic", with a trigger box reaching ahead of the vehicle (+z): runners honk when
  /// they enter it, and the vehicle honks when a pedestrian's collider does.
  template <class V>
  V& vehicle(const std::string& kind, int i) {
    eng::GameObject& o = ts.make(kind + std::to_string(i));
    V& v = o.addComponent<V>();
    v.SourceAudio = &o.addComponent<eng::SoundSource>();
    if (bodies_) {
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

  /// A level with its origin at `origin` and a path through `path` (node yaws in `yaws`).
  game::Level& level(game::TraficType type, eng::Vec3 origin = {0, 0.5f, 0},
                     std::vector<eng::Vec3> path = {{10, 0, 0}}, std::vector<float> yaws = {}) {
    eng::GameObject& lo = ts.make("Level" + std::to_string(levels_++));
    game::Level& l = lo.addComponent<game::Level>();
    l.type = type;
    eng::GameObject& o = ts.make("Origin", &lo);
    o.transform().setPosition(origin);
    l.Traficorigin = &o.transform();
    for (std::size_t i = 0; i < path.size(); ++i) {
      eng::GameObject& p = ts.make("P" + std::to_string(i), &lo);
      p.transform().setPosition(path[i]);
      if (i < yaws.size()) p.transform().setEulerAngles({0, yaws[i], 0});
      l.pointsTrafic.push_back(&p.transform());
    }
    return l;
  }

  /// Trace lines of event `ev` that contain every one of `parts`.
  std::vector<std::string> events(std::string_view ev, std::vector<std::string> parts = {}) {
    std::vector<std::string> out;
    const std::string key = "\"ev\":\"" + std::string(ev) + "\"";
    for (const std::string& l : ts.scene.trace().lines()) {
      if (l.find(key) == std::string::npos) continue;
      bool all = true;
      for (const std::string& p : parts) all = all && l.find(p) != std::string::npos;
      if (all) out.push_back(l);
    }
    return out;
  }
  /// Number of vehicles sent of `kind` ("cop", "taxi", "heavy", "train").
  int sent(std::string_view kind) {
    return static_cast<int>(events("traffic", {"\"kind\":\"" + std::string(kind) + "\""}).size());
  }
  int sentTotal() { return static_cast<int>(events("traffic").size()); }
  /// Sounds played by name ("sound" events) with this name, volume and loop flag.
  int sounds(std::string_view name, double volume, bool loop) {
    int n = 0;
    for (const std::string& l : events("sound", {"\"name\":\"" + std::string(name) + "\""}))
      if (std::abs(number(l, "volume") - volume) < 1e-6 &&
          l.find(loop ? "\"loop\":true" : "\"loop\":false") != std::string::npos)
        ++n;
    return n;
  }
  /// The light phases called, in order.
  std::vector<std::string> lightPhases() {
    std::vector<std::string> out;
    for (const std::string& l : events("light")) {
      const auto p = l.find("\"phase\":\"");
      const auto s = p + 9;
      out.push_back(l.substr(s, l.find('"', s) - s));
    }
    return out;
  }
  /// The value of numeric field `key` ("t", "f") of a trace line.
  static double number(const std::string& line, std::string_view key) {
    const std::string k = "\"" + std::string(key) + "\":";
    return std::stod(line.substr(line.find(k) + k.size()));
  }

 private:
  bool bodies_ = false;
  int levels_ = 0;
};

}  // namespace test
