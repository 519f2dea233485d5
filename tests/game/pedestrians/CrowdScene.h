#pragma once
// A small crowd scene: service root, tween library, audio manager, the money-rain area's four
// markers, a pedestrian manager with start points, and pooled pedestrians built like the
// authored ones: tag "Human", a solid capsule (moved by code, no rigid body), a body child, a
// money-icon child and a star burst.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/money/MoneyManager.h"
#include "game/pedestrians/HumanManager.h"
#include "game/pedestrians/HumanUnit.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/GameWorld.h"

namespace test {

struct CrowdOptions {
  int pedestrians = 3;
  int startPoints = 1;
  bool physics = false;
  float dt = 0.125f;
};

struct CrowdScene : GameWorld {
  game::MoneyManager* money = nullptr;
  game::HumanManager* human = nullptr;
  game::Gamemanager* manager = nullptr;
  game::LevelManager* lvl = nullptr;
  game::Level* level = nullptr;
  std::vector<Pedestrian> people;
  std::vector<eng::GameObject*> starts;

  explicit CrowdScene(CrowdOptions o = {}) {
    ts.dt = o.dt;
    addServices({.physics = o.physics});
    buildAudio();
    // The level manager keeps the public temper; the game is in a level.
    manager = &ts.add<game::Gamemanager>("Gamemanager");
    manager->root = root;
    manager->Status = game::GameStatus::InLevel;
    root->manager = manager;
    lvl = &ts.add<game::LevelManager>("LevelManager");
    lvl->setEnabled(false);  // no level list here: only the temper is used
    lvl->root = root;
    root->lvl = lvl;

    // The money-rain area: x in [-2, 2], z in [-1, 3], ground at y 0.
    eng::GameObject& area = ts.make("MoneyArea");
    area.transform().setPosition({0, 0, 20});
    money = &ts.add<game::MoneyManager>("Money", &area);
    money->root = root;
    root->money = money;
    money->Left = &marker("Left", {-2, 0, 0});
    money->Right = &marker("Right", {2, 0, 0});
    money->Bottum = &marker("Bottum", {0, 0, -1});
    money->Top = &marker("Top", {0, 0, 3});

    human = &ts.add<game::HumanManager>("Humans");
    human->root = root;
    root->human = human;
    for (int i = 0; i < o.startPoints; ++i) {
      eng::GameObject& s = ts.make("Start" + std::to_string(i));
      s.transform().setPosition({-10.f + 20.f * static_cast<float>(i), 0.33f, 0.f});
      starts.push_back(&s);
      human->HumanStartPoints.push_back(&s.transform());
    }
    for (int i = 0; i < o.pedestrians; ++i) people.push_back(pedestrian(i));

    level = &ts.add<game::Level>("Level");
    level->HumanGap = {1.f, 1.f};
  }

  Pedestrian pedestrian(int i) { return addPedestrian(*human, "Human" + std::to_string(i), 0.3f); }

  eng::Transform& marker(const std::string& name, eng::Vec3 local) {
    eng::GameObject& m = ts.make(name, &money->gameObject());
    m.transform().setLocalPosition(local);
    return m.transform();
  }

  void buildAudio() {
    audio->DarkNoti = clip("DarkNoti");
    audio->MoneyCollect = clip("MoneyCollect");
    audio->SuckedIn = clip("SuckedIn");
    audio->Angry = {clip("Angry0")};
  }

  /// A money contact as the physics delivers it: the other collider is tagged `tag`.
  void touch(const Pedestrian& p, std::string_view tag = "Money") {
    eng::GameObject& o = ts.make("Touch");
    o.setTag(std::string(tag));
    eng::Collision c;
    c.gameObject = &o;
    c.thisCollider = p.col;
    p.unit->onCollisionEnter(c);
    ts.scene.destroy(o);
  }

  /// "human" events of kind `what` ("sent", "arrived", "satisfied", "left"), for one pedestrian
  /// or for all.
  std::vector<std::string> humanEvents(std::string_view what, const Pedestrian* p = nullptr) {
    std::vector<std::string> parts = {"\"what\":\"" + std::string(what) + "\""};
    if (p) parts.push_back("\"name\":\"" + p->obj().name() + "\"");
    return events("human", parts);
  }
  /// Scene times (relative to `from`) of the anger reports that raised the temper.
  std::vector<double> angerTimes(double from) {
    std::vector<double> out;
    double last = 0;
    for (const std::string& l : events("temper")) {
      const double v = number(l, "value");
      if (v > last) out.push_back(number(l, "t") - from);
      last = v;
    }
    return out;
  }
  int sounds(std::string_view name) {
    return static_cast<int>(events("sound", {"\"name\":\"" + std::string(name) + "\""}).size());
  }
  static int count(const std::vector<game::HumanUnit*>& v, const Pedestrian& p) {
    int n = 0;
    for (auto* h : v) n += h == p.unit;
    return n;
  }
};

}  // namespace test
