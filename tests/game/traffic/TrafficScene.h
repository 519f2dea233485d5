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
#include "tests/support/GameWorld.h"

namespace test {

struct TrafficScene : GameWorld {
  game::TraficManager* trafic = nullptr;

  /// With `bodies`, the physics world is installed and every vehicle is built like the authored
  /// prefab (see vehicle()).
  explicit TrafficScene(int cops = 2, int taxis = 2, int heavies = 2, int trains = 2,
                        bool bodies = false)
      : bodies_(bodies) {
    addServices({.physics = bodies});
    trafic = &ts.add<game::TraficManager>("Trafic");
    buildAudio();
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

  /// Takes the audio manager out of the service root: no sounds, and no random draws for the
  /// horn's clip variants, so scripted draws reach the scheduler alone.
  void silence() { root->audioM = nullptr; }

  /// One short clip per sound the traffic plays, and a clone template for one-shots.
  void buildAudio() {
    audio->CarEngineLoop = clip("CarEngineLoop");
    audio->TrainEnigne = clip("TrainEnigne");
    audio->TrainHorn = clip("TrainHorn");
    audio->TrainBell = clip("TrainBell");
    audio->Horn = {clip("Horn0"), clip("Horn1")};
  }

  /// A pooled vehicle, inactive; with bodies, built like the authored prefab.
  template <class V>
  V& vehicle(const std::string& kind, int i) {
    return addVehicle<V>(kind + std::to_string(i), bodies_);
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

  /// A road level (its road from `origin` through `road`) whose runners' route is the square
  /// x, z in [-5, 5] at height 0.5, from a garage at (0, -5) round (5, -5), (5, 5), (-5, 5) and
  /// (-5, -5): what the radar feed and the crossing warnings measure against.
  game::Level& squareRouteLevel(eng::Vec3 origin, std::vector<eng::Vec3> road) {
    game::Level& l = level(game::TraficType::Direct, origin, std::move(road));
    eng::GameObject& garage = ts.make("Garage", &l.gameObject());
    garage.transform().setPosition({0, 0.5f, -5});
    l.CarOrigin = &garage.transform();
    int i = 0;
    for (const eng::Vec3 p : {eng::Vec3(5, 0.5f, -5), eng::Vec3(5, 0.5f, 5), eng::Vec3(-5, 0.5f, 5),
                              eng::Vec3(-5, 0.5f, -5)}) {
      eng::GameObject& o = ts.make("R" + std::to_string(i++), &l.gameObject());
      o.transform().setPosition(p);
      l.points.push_back(&o.transform());
    }
    return l;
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
      out.push_back(traceText(l, "phase"));
    }
    return out;
  }

 private:
  bool bodies_ = false;
  int levels_ = 0;
};

}  // namespace test
