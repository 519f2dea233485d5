/*
 * Drives small scenes through waking, activation, pausing, destruction and cloning, and checks
 * which component callbacks run, in what order and how often. Probe writes its callbacks to the
 * shared gLog as "<id>.<event>", and tests clear that log again after setup when only later
 * entries matter. The clone and slot tests at the end compare component values, object ids and
 * counts instead, because a recycled object can sit at the address of a dead one. Destruction
 * takes effect at the end of a frame, so a step must follow destroy before its result is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestScene.h"

namespace {

// Outlives each test's scene, whose teardown can still log destroy entries after the last
// expectation; hence the clear that opens each test using Probe.
std::vector<std::string> gLog;

struct Probe : eng::ComponentT<Probe> {
  std::string id;
  int updates = 0;
  void awake() override { gLog.push_back(id + ".awake"); }
  void onEnable() override { gLog.push_back(id + ".enable"); }
  void onDisable() override { gLog.push_back(id + ".disable"); }
  void start() override { gLog.push_back(id + ".start"); }
  // Counted, not logged, so that gLog.back() still shows the last lifecycle event after a frame
  // has run.
  void update() override { ++updates; }
  void onDestroy() override { gLog.push_back(id + ".destroy"); }
  void onApplicationPause(bool p) override { gLog.push_back(id + (p ? ".pause" : ".resume")); }
  eng::Routine forever() {
    // Never finishes by itself, so a drop in routineCount() means that something else ended it.
    for (;;) co_await eng::nextFrame();
  }
};

// The id is set only after the component was added, so call this before the scene wakes: a
// callback run during the add would log an empty id.
Probe& probe(test::TestScene& ts, const std::string& name, eng::GameObject* parent = nullptr) {
  auto& p = ts.add<Probe>(name, parent);
  p.id = name;
  return p;
}

TEST(Lifecycle, AwakeForAllThenEnableForActiveThenStartBeforeFirstUpdate) {
  gLog.clear();
  test::TestScene ts;
  auto& a = probe(ts, "a");
  auto& b = probe(ts, "b");
  // Switched off before waking: b still gets its awake, but enable and start are held back until
  // it is active.
  b.gameObject().setActive(false);
  ts.awake();
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.awake", "b.awake", "a.enable"}));
  ts.step();
  EXPECT_EQ(gLog.back(), "a.start");
  EXPECT_EQ(a.updates, 1);
  EXPECT_EQ(b.updates, 0);
  b.gameObject().setActive(true);
  ts.step();
  EXPECT_EQ(b.updates, 1);
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "b.start"), 1);
  b.gameObject().setActive(false);
  b.gameObject().setActive(true);
  ts.step();
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "b.start"), 1);  // once only
}

TEST(Lifecycle, ParentActivationReachesChildrenWhoseHierarchyStateChanges) {
  gLog.clear();
  test::TestScene ts;
  auto& p = probe(ts, "p");
  auto& c = probe(ts, "c", &p.gameObject());
  auto& off = probe(ts, "off", &p.gameObject());
  // Inactive in its own right, so switching p off and on never changes its hierarchy state and it
  // adds nothing to the log.
  off.gameObject().setActive(false);
  ts.awake();
  gLog.clear();
  c.startRoutine("f", c.forever());
  p.gameObject().setActive(false);
  EXPECT_EQ(gLog, (std::vector<std::string>{"p.disable", "c.disable"}));
  EXPECT_FALSE(c.gameObject().activeInHierarchy());
  // The child's own flag survives the parent's deactivation, which is why it comes back when p
  // does.
  EXPECT_TRUE(c.gameObject().activeSelf());
  EXPECT_EQ(c.routineCount(), 0);  // ended by the deactivation
  gLog.clear();
  p.gameObject().setActive(true);
  EXPECT_EQ(gLog, (std::vector<std::string>{"p.enable", "c.enable"}));
  // Re-parenting under an inactive object deactivates.
  gLog.clear();
  auto& holder = ts.make("holder");
  holder.setActive(false);
  // c is still active by its own flag; the inactive holder alone disables it, and holder has no
  // Probe to log anything.
  c.transform().setParent(&holder.transform());
  EXPECT_EQ(gLog, (std::vector<std::string>{"c.disable"}));
}

TEST(Lifecycle, DisablingAComponentStopsUpdatesButNotRoutines) {
  gLog.clear();
  test::TestScene ts;
  auto& a = probe(ts, "a");
  ts.step();
  a.startRoutine("f", a.forever());
  a.setEnabled(false);
  ts.step(3);
  // The one update is from the step before disabling. Unlike deactivating the object, which ends
  // routines, disabling the component leaves its routine in place through three more frames.
  EXPECT_EQ(a.updates, 1);
  EXPECT_EQ(a.routineCount(), 1);
  EXPECT_EQ(gLog.back(), "a.disable");
}

TEST(Lifecycle, PauseAndResumeReachActiveComponents) {
  gLog.clear();
  test::TestScene ts;
  probe(ts, "a");
  auto& b = probe(ts, "b");
  b.gameObject().setActive(false);
  ts.step();
  gLog.clear();
  ts.scene.applicationPause(true);
  ts.scene.applicationPause(false);
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.pause", "a.resume"}));
}

TEST(Lifecycle, DestroyAfterADelayAndWeakHandlesSeeIt) {
  gLog.clear();
  test::TestScene ts;
  ts.dt = 0.1f;
  auto& p = probe(ts, "p");
  auto& c = probe(ts, "c", &p.gameObject());
  ts.step();
  eng::Weak<Probe> wc = c.gameObject().weak(&c);
  eng::Weak<eng::GameObject> wp = p.gameObject().weak();
  c.startRoutine("f", c.forever());
  ts.scene.destroy(p.gameObject(), 0.25f);
  ts.step(2);  // 0.3 s: destroyed at the end of the third frame (0.1 + 0.25 <= 0.4)
  ASSERT_TRUE(wc.get());
  ts.step();
  EXPECT_FALSE(wc.get());
  EXPECT_FALSE(wp.get());
  EXPECT_EQ(ts.scene.find("/p"), nullptr);
  // Only p was passed to destroy; zero objects means that its child went with it.
  EXPECT_EQ(ts.scene.objectCount(), 0u);
  // The slot is reused with a new generation: stale handles stay dead.
  auto& n = ts.make("n");
  EXPECT_FALSE(wp.get());
  EXPECT_TRUE(n.weak().get());
  EXPECT_NE(std::find(gLog.begin(), gLog.end(), "c.destroy"), gLog.end());
}

TEST(Lifecycle, CloneCopiesComponentsAndChildrenAtTheSameWorldPose) {
  gLog.clear();
  test::TestScene ts;
  auto& a = probe(ts, "a");
  a.gameObject().setTag("Money");
  a.transform().setPosition({3, 4, 5});
  auto& child = probe(ts, "child", &a.gameObject());
  child.transform().setLocalPosition({0, 1, 0});
  auto& parent = ts.make("holder");
  parent.transform().setPosition({1, 0, 0});
  ts.step();
  // Drops the original's own awake, so the single "a.awake" counted at the end can only come from
  // the copy, which carries the copied id.
  gLog.clear();
  eng::GameObject& copy = ts.scene.clone(a.gameObject(), &parent);
  EXPECT_EQ(copy.tag(), "Money");
  EXPECT_EQ(copy.transform().parent(), &parent.transform());
  // The world position is kept, not the local one: the copy stays at x = 3 although its new parent
  // stands at x = 1. The child, 1 above its parent at y = 4, is at y = 5.
  EXPECT_NEAR(copy.transform().position().x, 3.f, 1e-5f);
  ASSERT_EQ(copy.transform().childCount(), 1u);
  EXPECT_NEAR(copy.transform().child(0)->position().y, 5.f, 1e-5f);
  Probe* cp = copy.getComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_NE(cp, &a);
  EXPECT_EQ(cp->id, "a");
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "a.awake"), 1);  // the copy woke at once
}

}  // namespace

namespace {

struct Counter : eng::ComponentT<Counter> {
  int authored = 0;  // copied by clones
  int working = 0;   // state of one life
  int awakes = 0;
  void awake() override { ++awakes; }
};

TEST(Lifecycle, ARecycledCloneIsAFreshCopyAndOldHandlesStayDead) {
  test::TestScene ts;
  auto& original = ts.add<Counter>("Template");
  original.authored = 7;
  auto& holder = ts.make("Holder");
  ts.step();
  eng::GameObject& first = ts.scene.clone(original.gameObject(), &holder);
  Counter* c1 = first.getComponent<Counter>();
  // Both fields are made to differ from the original, so anything left over from this life would
  // show in the next clone.
  c1->working = 99;
  c1->authored = 1;
  eng::Weak<Counter> old = first.weak(c1);
  const eng::ObjectId oldId = first.id();
  ts.scene.destroy(first);
  ts.step();
  ASSERT_FALSE(old.get());
  eng::GameObject& second = ts.scene.clone(original.gameObject(), &holder);
  Counter* c2 = second.getComponent<Counter>();
  // c1 is only compared as an address here. Equal addresses say nothing about identity, which is
  // why the old handle and id are checked as well.
  EXPECT_EQ(c2, c1);  // the memory came back
  EXPECT_FALSE(old.get());
  EXPECT_FALSE(second.id() == oldId);
  EXPECT_EQ(c2->authored, 7);  // a copy of the original, not of the last life
  EXPECT_EQ(c2->working, 0);
  // The count is copied too: the original woke once, so the copy starts at 1 and its own awake
  // makes it 2. Carrying on from the first clone's 2 would give 3.
  EXPECT_EQ(c2->awakes, original.awakes + 1);  // woken again, as a fresh copy would be
  EXPECT_EQ(second.transform().parent(), &holder.transform());
  EXPECT_EQ(ts.scene.find("/Holder/Template"), &second);
  // A changed original gives fresh copies of its new values.
  original.authored = 8;
  ts.scene.destroy(second);
  ts.step();
  EXPECT_EQ(ts.scene.clone(original.gameObject()).getComponent<Counter>()->authored, 8);
}

}  // namespace

namespace {

// However an object is destroyed more than once (twice by itself, or itself and through its
// parent, at once or delayed), its slot is freed once: the next objects each get a slot of
// their own. (A slot freed twice would be handed out twice, two objects behind one id; debug
// builds stop on it.)
TEST(Lifecycle, AnObjectDestroyedTwiceFreesItsSlotOnce) {
  struct Case {
    const char* name;
    bool throughParent;
    float firstDelay, secondDelay;
  };
  const Case cases[] = {
      {"itself twice, at once", false, 0.f, 0.f},
      {"itself twice, delayed then at once", false, 0.2f, 0.f},
      {"parent, then itself", true, 0.f, 0.f},
      {"itself delayed, parent at once", true, 0.2f, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestScene ts;
    ts.dt = 0.1f;
    auto& parent = ts.make("parent");
    auto& child = ts.make("child", &parent);
    ts.step();
    const std::size_t before = ts.scene.objectCount();
    ts.scene.destroy(child, c.firstDelay);
    ts.scene.destroy(c.throughParent ? parent : child, c.secondDelay);
    // Four frames of 0.1 s run past the longest delay of 0.2 s, so both requests have come due
    // before the count.
    ts.step(4);
    EXPECT_EQ(ts.scene.objectCount(), before - (c.throughParent ? 2u : 1u));
    auto& a = ts.make("a");
    auto& b = ts.make("b");
    EXPECT_FALSE(a.id() == b.id());
    EXPECT_EQ(ts.scene.get(a.id()), &a);
    EXPECT_EQ(ts.scene.get(b.id()), &b);
    // Starting from 2 objects, the parent cases go to 0 and then 2, the others to 1 and then 3.
    EXPECT_EQ(ts.scene.objectCount(), before - (c.throughParent ? 2u : 1u) + 2u);
  }
}

}  // namespace
