// The frame as a whole: the order of its phases, when routines started from each phase resume,
// and what weak handles see while their object is destroyed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneSystem.h"
#include "tests/support/TestScene.h"

namespace {

using eng::Routine;
using eng::Vec3;

// Every entry is "<frame> <what>".
using Log = std::vector<std::string>;

void note(Log& log, const eng::Scene& s, const std::string& what) {
  log.push_back(std::to_string(s.clock().frameCount()) + " " + what);
}

struct PhaseSystem : eng::SceneSystem {
  explicit PhaseSystem(Log& l) : log(l) {}
  Log& log;
  void inputPhase(eng::Scene& s) override { note(log, s, "input"); }
  void latePhase(eng::Scene& s) override { note(log, s, "output"); }
  void renderPhase(eng::Scene& s) override { note(log, s, "render"); }
};

struct PhaseProbe : eng::Component {
  Log* log = nullptr;
  void start() override { note(*log, scene(), "start"); }
  void update() override { note(*log, scene(), "update"); }
  void onCollisionEnter(const eng::Collision&) override { note(*log, scene(), "contact"); }
  void onTriggerEnter(eng::Collider&) override { note(*log, scene(), "trigger"); }
  void onDestroy() override { note(*log, scene(), "destroy"); }
  Routine resumes() {
    co_await eng::wait(0.f);
    note(*log, scene(), "routine");
  }
};

// A ball resting on a floor and inside a trigger from the start, so that the first physics step
// begins one contact and one overlap.
struct PhysicsFrame {
  test::TestScene ts;
  PhysicsFrame() {
    ts.dt = 0.1f;
    ts.scene.system<eng::PhysicsWorld>();
    auto& floor = ts.make("floor");
    floor.transform().setPosition(Vec3(0, -0.5f, 0));
    floor.addComponent<eng::BoxCollider>().size = Vec3(10, 1, 10);
    auto& zone = ts.make("zone");
    auto& trigger = zone.addComponent<eng::BoxCollider>();
    trigger.size = Vec3(3, 3, 3);
    trigger.isTrigger = true;
  }
  eng::GameObject& ball() {
    auto& b = ts.make("ball");
    b.transform().setPosition(Vec3(0, 0.49f, 0));  // 1 cm into the floor
    b.addComponent<eng::SphereCollider>().radius = 0.5f;
    b.addComponent<eng::RigidBody>();
    return b;
  }
};

TEST(Frame, PhasesRunInTheirOrderEveryFrame) {
  Log log;  // outlives the scene, whose end destroys what is left
  PhysicsFrame f;
  f.ts.scene.addSystem(std::make_unique<PhaseSystem>(log));
  auto& probe = f.ball().addComponent<PhaseProbe>();
  probe.log = &log;
  auto& doomed = f.ts.make("doomed");
  doomed.addComponent<PhaseProbe>().log = &log;
  f.ts.awake();
  probe.startRoutine("r", probe.resumes());
  f.ts.scene.destroy(doomed);  // at the end of the next frame
  f.ts.step(2);
  EXPECT_EQ(log, (Log{"1 contact", "1 trigger", "1 input", "1 start", "1 start", "1 update",
                      "1 update", "1 routine", "1 output", "1 render", "1 destroy", "2 input",
                      "2 update", "2 output", "2 render"}));
}

// Routines started from each place a frame calls game code, with each kind of wait: a wait of
// zero or less ends on the next frame, never the one it began in; a positive one on the first
// later frame at which the clock has advanced by at least that much.
enum class From { Update, Contact, Routine };

struct StartCase {
  const char* name;
  From from;
  float wait;
  int framesLater;  // after the frame the routine was started in
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

struct Starter : eng::Component {
  From from = From::Update;
  float seconds = 0.f;
  std::uint64_t startFrame = 0;  // 0: not started yet
  std::uint64_t endFrame = 0;
  std::uint64_t updateFrame = 2;

  Routine child() {
    startFrame = scene().clock().frameCount();
    co_await eng::wait(seconds);
    endFrame = scene().clock().frameCount();
  }
  Routine parent() {
    co_await eng::wait(0.2f);  // dt 0.1: resumes on frame 2
    startRoutine("child", child());
  }
  void update() override {
    if (from == From::Update && scene().clock().frameCount() == updateFrame)
      startRoutine("child", child());
  }
  void onCollisionEnter(const eng::Collision&) override {
    if (from == From::Contact) startRoutine("child", child());
  }
};

class RoutineStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(RoutineStartTest, WaitEndsOnALaterFrame) {
  const StartCase& c = GetParam();
  PhysicsFrame f;
  auto& s = f.ball().addComponent<Starter>();
  s.from = c.from;
  s.seconds = c.wait;
  f.ts.awake();
  if (c.from == From::Routine) s.startRoutine("parent", s.parent());
  f.ts.step(6);
  ASSERT_EQ(s.startFrame, c.from == From::Contact ? 1u : 2u);
  EXPECT_EQ(s.endFrame, s.startFrame + static_cast<std::uint64_t>(c.framesLater));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoutineStartTest,
    ::testing::Values(StartCase{"UpdateZero", From::Update, 0.f, 1},
                      StartCase{"UpdateNegative", From::Update, -1.f, 1},
                      StartCase{"UpdateOneFrame", From::Update, 0.1f, 1},
                      StartCase{"UpdateBetweenFrames", From::Update, 0.15f, 2},
                      StartCase{"ContactZero", From::Contact, 0.f, 1},
                      StartCase{"ContactNegative", From::Contact, -1.f, 1},
                      StartCase{"ContactOneFrame", From::Contact, 0.1f, 1},
                      StartCase{"ContactBetweenFrames", From::Contact, 0.15f, 2},
                      StartCase{"RoutineZero", From::Routine, 0.f, 1},
                      StartCase{"RoutineNegative", From::Routine, -1.f, 1},
                      StartCase{"RoutineOneFrame", From::Routine, 0.1f, 1},
                      StartCase{"RoutineBetweenFrames", From::Routine, 0.15f, 2}),
    [](const auto& row) { return std::string(row.param.name); });

// A weak handle answers for its object up to the frame's destruction phase and is null from
// the moment the object starts being destroyed: in its own onDestroy, in a child's, and in a
// system told of the destruction, although the object's memory is still there.
struct Seen {
  std::vector<std::string> log;
  eng::Weak<eng::GameObject> root;
  eng::Weak<eng::Transform> child;
  void look(const std::string& when) {
    log.push_back(when + (root.get() ? " root" : " -") + (child.get() ? " child" : " -"));
  }
};

struct Looker : eng::Component {
  Seen* seen = nullptr;
  std::string name;
  void onDisable() override { seen->look(name + " disable"); }
  void onDestroy() override { seen->look(name + " destroy"); }
};

struct DestroyWatch : eng::SceneSystem {
  explicit DestroyWatch(Seen& s) : seen(s) {}
  Seen& seen;
  void onObjectDestroyed(eng::GameObject& o) override { seen.look("system " + o.name()); }
  void latePhase(eng::Scene&) override { seen.look("late"); }
};

TEST(Frame, WeakHandlesGoNullWhenTheirObjectStartsBeingDestroyed) {
  Seen seen;
  test::TestScene ts;
  ts.scene.addSystem(std::make_unique<DestroyWatch>(seen));
  auto& root = ts.make("root");
  auto& kid = ts.make("kid", &root);
  auto& a = root.addComponent<Looker>();
  a.seen = &seen;
  a.name = "root";
  auto& b = kid.addComponent<Looker>();
  b.seen = &seen;
  b.name = "kid";
  seen.root = root.weak();
  seen.child = kid.weak(&kid.transform());
  ts.awake();
  ts.step();
  ts.scene.destroy(root);
  ts.step();
  seen.look("after");
  EXPECT_EQ(seen.log, (std::vector<std::string>{
                          "late root child",  // first frame
                          "late root child",  // the frame of the destruction, before it
                          "root disable root child", "kid disable root child", "root destroy - -",
                          "system root - -", "kid destroy - -", "system kid - -", "after - -"}));
}

}  // namespace
