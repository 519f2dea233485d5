/*
 * Builds a complete object graph for the runs in its constructor, on top of the services from
 * GameWorld, and wires the managers, slots and bodies to each other by plain pointers. The scene
 * owns the objects; the structs here only point at them, so a test can compare its own handles
 * with what the game code moves or switches. The constructor stops short of awaking the scene,
 * which leaves room for route() and further wiring first. Played sounds are read back afterwards
 * from the in-memory trace.
 */
#pragma once
// A code-built world for the getaway runs and the money rain: service root, tween library,
// audio manager (one-shot clips named after their sound names), fleet manager with runner
// slots of three bodies each, a level with a route, and a money pool.
//
//   test::RunsWorld w({.slots = 3, .physics = true});
//   w.route({{10, 0, 0, 90}, {10, 0, 10, 0, "Bank"}});
//   w.ts.awake();
//   w.cars->ShootCar();
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/money/MoneyManager.h"
#include "game/money/MoneyUnit.h"
#include "game/runs/CarManager.h"
#include "game/runs/CarUnit.h"
#include "game/runs/SelfDestructor.h"
#include "game/runs/Unit.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/GameWorld.h"

namespace test {

/// One route point: x, y, z, yaw and an optional object name ("Bank").
struct RoutePoint {
  // Trailing members may be left out: {10, 0, 0, 90} is a point at (10, 0, 0) with yaw 90, named
  // "P".
  float x = 0.f, y = 0.f, z = 0.f, yaw = 0.f;
  std::string name = "P";
};

/// The parts of one runner body, for checks.
struct Body {
  game::Unit* unit = nullptr;
  eng::RigidBody* rb = nullptr;
  eng::BoxCollider* self = nullptr;
  eng::BoxCollider* extra = nullptr;
  eng::SoundSource* engine = nullptr;
  eng::SoundSource* spill = nullptr;
  eng::ParticleEffect *flush = nullptr, *flash = nullptr, *smoke = nullptr, *spread = nullptr;
  eng::Transform* mesh = nullptr;
  eng::Sprite* shadow = nullptr;
  eng::GameObject* stash = nullptr;
  // Stays null unless addBody was asked for an animator, which addSlot does for the human body
  // only.
  eng::Animator* anim = nullptr;
};

// One runner with its three alternative bodies. It holds pointers alone, so a copy refers to the
// same scene objects.
struct Slot {
  game::CarUnit* unit = nullptr;
  Body car, human, bike;
  eng::GameObject& obj() const { return unit->gameObject(); }
};

struct RunsOptions {
  int slots = 3;
  // How many money units to pool; at zero no money manager is built and RunsWorld::money stays
  // null.
  int money = 0;
  // Decides only whether the physics system is created up front; rigid bodies and colliders are
  // added to the objects either way.
  bool physics = false;
  /// Seconds of every one-shot clip (the clones live that long).
  float clipSeconds = 30.f;
};

struct RunsWorld : GameWorld {
  // A second name for the base's pointer, not a copy: it is bound before addServices() fills
  // `tween`, and still sees the value set there.
  game::TransformAnimations*& tanim = tween;
  game::CarManager* cars = nullptr;
  game::LevelManager* lvl = nullptr;
  game::Level* level = nullptr;
  game::MoneyManager* money = nullptr;
  std::vector<Slot> slots;
  std::vector<game::MoneyUnit*> items;
  eng::GameObject* routeParent = nullptr;

  explicit RunsWorld(RunsOptions o = {}) {
    // Replaces the default 1/60 s step, so one second of game time takes about 100 frames.
    ts.dt = 0.01f;
    // Must come first: it sets `root`, `tween` and `audio`, which the code below dereferences, and
    // the clipSeconds that clip() uses when buildAudio() gives no length.
    addServices({.physics = o.physics, .clipSeconds = o.clipSeconds});
    buildAudio();

    auto& lvlObj = ts.make("Levels");
    lvl = &lvlObj.addComponent<game::LevelManager>();
    lvl->setEnabled(false);  // only its current level is used here
    lvl->root = root;
    root->lvl = lvl;
    auto& levelObj = ts.make("Level1", &lvlObj);
    level = &levelObj.addComponent<game::Level>();
    lvl->current = level;
    auto& origin = ts.make("CarOrigin", &levelObj);
    level->CarOrigin = &origin.transform();
    routeParent = &ts.make("Route", &levelObj);

    // Built after the level because it takes copies of `lvl` and `level`; addSlot() and
    // buildMoney() in turn need `cars` to be set.
    auto& carObj = ts.make("Cars");
    cars = &carObj.addComponent<game::CarManager>();
    cars->root = root;
    cars->lvl = lvl;
    cars->current = level;
    root->car = cars;
    static const char* kColors[] = {"Red", "Blue", "Green", "Yellow", "Pink", "White"};
    // Colours repeat after six: slot 6 is "Red" again, so with more than six slots a colour name
    // no longer identifies one slot.
    for (int i = 0; i < o.slots; ++i) addSlot(kColors[i % 6]);

    if (o.money > 0) buildMoney(o.money);
  }

  // Clips are cached by name, so asking for clip("Horn") again returns the same object. At 1000
  // samples a second the default 30 s clip holds 30000 zero samples.
  void buildAudio() {
    game::AudioManager& a = *audio;
    a.PushButton = clip("Push");
    a.CarKey = clip("CarKey");
    a.CarEngineLoop = clip("CarEngineLoop");
    a.MoneyRain = clip("MoneyRain");
    a.MetalHit = clip("MetalHit");
    a.SoftTing = clip("SoftTing");
    a.ItemCollect = clip("ItemCollect");
    a.HumanStepsLong = clip("HumanSteps");
    a.Money = {clip("Money")};
    a.Horn = {clip("Horn")};
    a.Angry = {clip("Angry")};
  }

  /// Sounds played by name so far, in order: (sound name, volume), from the trace.
  std::vector<std::pair<std::string, float>> sounds() const {
    // Built afresh from the whole trace on each call, so it includes sounds from earlier phases of
    // a test; compare counts before and after to isolate one phase.
    std::vector<std::pair<std::string, float>> out;
    for (const std::string& l : events("sound"))
      out.emplace_back(traceText(l, "name"), static_cast<float>(traceNumber(l, "volume")));
    return out;
  }
  // Matches the whole name: "Money" does not count a "MoneyRain" line.
  int countShots(const std::string& name) const {
    int n = 0;
    for (auto& s : sounds())
      if (s.first == name) ++n;
    return n;
  }

  // Makes one body under the slot's object and returns handles to its parts. The same pointers are
  // stored in the Unit's fields, so a check through Body sees what the game does through Unit.
  Body addBody(const std::string& name, eng::GameObject& slotObj, game::CarUnit& slot,
               bool animator) {
    Body b;
    auto& o = ts.make(name, &slotObj);
    o.setTag("Player");
    b.unit = &o.addComponent<game::Unit>();
    b.unit->parent = &slot;
    b.rb = &o.addComponent<eng::RigidBody>();
    // The body starts fully constrained, without gravity and with both colliders disabled, so
    // nothing here lets physics move it before game code changes those settings.
    b.rb->setConstraints(eng::kFreezeAll);
    b.rb->setUseGravity(false);
    b.self = &o.addComponent<eng::BoxCollider>();
    b.self->size = eng::Vec3(1.f, 1.f, 2.f);
    b.self->setEnabled(false);
    b.engine = &o.addComponent<eng::SoundSource>();
    // Puts each effect on a child object of its own, named after the effect, so a body can carry
    // four of them separately.
    auto fx = [&](const char* n) {
      auto& f = ts.make(n, &o);
      return &f.addComponent<eng::ParticleEffect>();
    };
    b.flush = fx("Flush");
    b.flush->loop = true;
    b.flash = fx("Flash");
    b.smoke = fx("Smoke");
    b.smoke->loop = true;
    b.spread = fx("Spread");
    auto& spill = ts.make("Spill", &o);
    b.spill = &spill.addComponent<eng::SoundSource>();
    auto& mesh = ts.make("Mesh", &o);
    b.mesh = &mesh.transform();
    auto& shadow = ts.make("Shadow", &o);
    b.shadow = &shadow.addComponent<eng::Sprite>();
    b.shadow->color = eng::Color(0.1f, 0.2f, 0.3f, 0.f);
    auto& stash = ts.make("Stash", &o);
    // The three factors differ, so a swapped axis or a reset to uniform scale shows in a
    // comparison.
    stash.transform().setLocalScale(eng::Vec3(0.5f, 0.25f, 0.75f));
    stash.setActive(false);
    b.stash = &stash;
    auto& extra = ts.make("Bumper", &o);
    // Taking sizes as full extents, this box spans z from -0.95 to -0.65, within the main box's -1
    // to 1. Changing either size or this offset can push it out.
    extra.transform().setLocalPosition(eng::Vec3(0.f, 0.f, -0.8f));
    b.extra = &extra.addComponent<eng::BoxCollider>();
    b.extra->size = eng::Vec3(0.8f, 0.8f, 0.3f);  // at the back, inside the main box
    b.extra->setEnabled(false);

    game::Unit& u = *b.unit;
    u.SourceAudio = b.engine;
    u.MoneySpill = b.spill;
    u.moneyFlush = b.flush;
    u.HitFlash = b.flash;
    u.AfterHitSmoke = b.smoke;
    u.MoneySpreadEffect = b.spread;
    u.CarMesh = {b.mesh};
    u.shadow = b.shadow;
    u.cashStash = &stash;
    u.rgbd = b.rb;
    u.selfPlayer = b.self;
    u.col = {b.extra};
    u.EngineName = "CarEngineLoop";
    // Without an animator haveAnimator keeps its default and b.anim stays null.
    if (animator) {
      b.anim = &o.addComponent<eng::Animator>();
      u.haveAnimator = true;
      u.anim = b.anim;
    }
    // Deactivated once the wiring is done; addSlot() does the same with the slot object, so both
    // need activating before the body is active in the scene.
    o.setActive(false);
    return b;
  }

  Slot& addSlot(const std::string& color) {
    auto& o = ts.make(color, &cars->gameObject());
    Slot s;
    s.unit = &o.addComponent<game::CarUnit>();
    s.unit->carParent = cars;
    s.unit->colorName = color;
    s.unit->ac = eng::Curve::linear();
    // The slot's unit is passed in because each body's Unit points back to it through `parent`.
    s.car = addBody("Car", o, *s.unit, false);
    s.human = addBody("Human", o, *s.unit, true);
    s.bike = addBody("Bike", o, *s.unit, false);
    s.unit->Car = s.car.unit;
    s.unit->Human = s.human.unit;
    s.unit->Bike = s.bike.unit;
    o.setActive(false);
    cars->InGameAvailable.push_back(s.unit);
    // Stores a copy, and the returned reference points into the vector: another addSlot() may
    // reallocate it and leave that reference dangling. Copy the Slot to keep it longer.
    slots.push_back(s);
    return slots.back();
  }

  /// Sets the level's route (and the runner origin) from scratch.
  void route(const std::vector<RoutePoint>& pts, eng::Vec3 origin = eng::Vec3(0.f)) {
    level->CarOrigin->setPosition(origin);
    // Only the list is emptied. Point objects from an earlier call stay in the scene under
    // routeParent, so a lookup by object name could still meet an old "Bank".
    level->points.clear();
    for (const RoutePoint& p : pts) {
      auto& o = ts.make(p.name, routeParent);
      o.transform().setPosition(eng::Vec3(p.x, p.y, p.z));
      o.transform().setEulerAngles(eng::Vec3(0.f, p.yaw, 0.f));
      level->points.push_back(&o.transform());
    }
  }

  // Needs `root` and `cars` already built, since it hooks the manager into both. Calling it again
  // would replace `money` while `items` keeps growing.
  void buildMoney(int n) {
    auto& mObj = ts.make("Money");
    money = &mObj.addComponent<game::MoneyManager>();
    money->root = root;
    root->money = money;
    cars->money = money;
    auto marker = [&](const char* name, eng::Vec3 p) {
      auto& o = ts.make(name, &mObj);
      o.transform().setPosition(p);
      return &o.transform();
    };
    // The four markers bound an area from -4 to 4 in x and from 1 to 6 in z.
    money->Left = marker("Left", eng::Vec3(-4.f, 0.f, 0.f));
    money->Right = marker("Right", eng::Vec3(4.f, 0.f, 0.f));
    money->Top = marker("Top", eng::Vec3(0.f, 0.f, 6.f));
    money->Bottum = marker("Bottum", eng::Vec3(0.f, 0.f, 1.f));
    for (int i = 0; i < n; ++i) {
      auto& o = ts.make("Cash" + std::to_string(i), &mObj);
      o.setTag("Money");
      auto* u = &o.addComponent<game::MoneyUnit>();
      u->moneyMang = money;
      u->rgbd = &o.addComponent<eng::RigidBody>();
      u->rgbd->setKinematic(true);
      auto& box = o.addComponent<eng::BoxCollider>();
      box.size = eng::Vec3(0.2f, 0.02f, 0.1f);
      // Parks the units in a row away from the markers, one apart in z: Cash0 at -20, Cash3 at
      // -23. The boxes are at most 0.2 long, so they do not overlap while parked.
      o.transform().setPosition(eng::Vec3(0.f, 0.05f, -20.f - static_cast<float>(i)));
      o.setActive(false);
      money->InGameMoney.push_back(u);
      // Kept beside the manager's pool in creation order, so items[i] remains "Cash" plus i even
      // if the game reorders or drains InGameMoney.
      items.push_back(u);
    }
  }

  /// A traffic vehicle: tagged "Trafic", kinematic, a solid box and a wider trigger.
  eng::GameObject& vehicle(const std::string& name, eng::Vec3 pos, eng::Vec3 size = {1, 1, 2}) {
    auto& o = ts.make(name);
    o.setTag("Trafic");
    o.transform().setPosition(pos);
    auto& rb = o.addComponent<eng::RigidBody>();
    rb.setKinematic(true);
    auto& box = o.addComponent<eng::BoxCollider>();
    box.size = size;
    return o;
  }

  // Compares the CarUnit pointer, so a copied Slot works as well as the one in `slots`.
  static bool has(const std::vector<game::CarUnit*>& v, const Slot& s) {
    return std::find(v.begin(), v.end(), s.unit) != v.end();
  }
  // Tells a unit listed twice (2) from one listed once (1), which has() cannot.
  static int count(const std::vector<game::CarUnit*>& v, const Slot& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s.unit));
  }
};

}  // namespace test
