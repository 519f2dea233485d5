/*
 * Drives coroutine routines frame by frame and checks when they resume, in what order, and what
 * ends them. Recorder notes the frame number and a label at each step a routine takes, so a test
 * starts routines, steps the scene and then reads the log. The scene must be awake and the owning
 * object active before a routine is started; its first step then runs inside startRoutine, and
 * later steps run during scene frames. The final test checks that the memory of finished routines
 * is used again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestScene.h"

namespace {

using eng::Routine;

// Records (frame, label) of every step a routine takes.
struct Recorder : eng::Component {
  // Kept in the order the steps ran, so it shows the order within a frame as well as the frame.
  std::vector<std::pair<std::uint64_t, std::string>> log;
  void mark(const std::string& label) { log.emplace_back(scene().clock().frameCount(), label); }

  // Logs "label:start" once and then "label" after each wait. The arguments are taken by value
  // because the coroutine outlives the call; references to the caller's temporaries would dangle
  // after the first wait.
  Routine waits(std::string label, std::vector<float> seconds) {
    mark(label + ":start");
    for (float s : seconds) {
      co_await eng::wait(s);
      mark(label);
    }
  }
  // Must be started under the name "self", or its own stop call would not find it.
  Routine stopsSelf() {
    mark("self:start");
    co_await eng::nextFrame();
    stopRoutine("self");
    mark("self:after-stop");  // still runs: the routine ends at its next wait
    co_await eng::nextFrame();
    mark("self:never");
  }
  // Has no wait, so it finishes within startRoutine and is no longer counted when that call
  // returns.
  Routine withArgs(int a, std::string b) {
    mark("args:" + std::to_string(a) + b);
    co_return;
  }
};

struct WaitCase {
  float dt;
  float wait;
  std::uint64_t expectedFrame;  // frame on which the wait ends (start at frame 0)
};

class RoutineWaitTest : public ::testing::TestWithParam<WaitCase> {};

// 200 steps are more than the slowest row needs (60), so a wait that ends late is reported with
// its real frame instead of as a missing entry.
TEST_P(RoutineWaitTest, WaitEndsOnFirstFrameAtLeastThatLate) {
  const WaitCase c = GetParam();
  test::TestScene ts;
  ts.dt = c.dt;
  auto& r = ts.add<Recorder>("r");
  ts.awake();
  r.startRoutine("w", r.waits("w", {c.wait}));
  ASSERT_EQ(r.log.size(), 1u);  // the first step ran at once
  EXPECT_EQ(r.log[0].first, 0u);
  ts.step(200);
  ASSERT_EQ(r.log.size(), 2u);
  EXPECT_EQ(r.log[1].first, c.expectedFrame);
}

// A wait of 0.15 at 0.1 per frame is not over at 0.1 but is at 0.2, hence frame 2. The rows that
// land exactly on a frame, such as 60 times 1/60, also catch rounding that would push the end one
// frame later.
INSTANTIATE_TEST_SUITE_P(Table, RoutineWaitTest,
                         ::testing::Values(WaitCase{0.1f, 0.f, 1},       // zero: next frame
                                           WaitCase{0.1f, -1.f, 1},      // negative: next frame
                                           WaitCase{0.1f, 0.05f, 1},     // shorter than a frame
                                           WaitCase{0.1f, 0.1f, 1},      // exactly one frame
                                           WaitCase{0.1f, 0.15f, 2},     // between frames
                                           WaitCase{1.f / 60, 1.f, 60},  // sums of 1/60 reach 1 s
                                           WaitCase{0.25f, 1.f, 4},
                                           WaitCase{0.3f, 1.f, 4}));  // 1.2 s is the first >= 1

// Each wait counts from the frame on which the previous one ended: 0.5 after the first, 0.6 after
// the zero wait, then 0.7, which are frames 5, 6 and 7.
TEST(Routine, WaitsStartFromTheFrameTheyBegin) {
  test::TestScene ts;
  ts.dt = 0.1f;
  auto& r = ts.add<Recorder>("r");
  ts.awake();
  ts.step(3);  // clock at 0.3
  r.startRoutine("w", r.waits("w", {0.2f, 0.f, 0.1f}));
  ts.step(10);
  ASSERT_EQ(r.log.size(), 4u);
  EXPECT_EQ(r.log[1].first, 5u);  // 0.3 + 0.2
  EXPECT_EQ(r.log[2].first, 6u);  // zero wait: next frame
  EXPECT_EQ(r.log[3].first, 7u);
}

TEST(Routine, SameFrameResumesRunInStartOrder) {
  test::TestScene ts;
  ts.dt = 0.1f;
  auto& a = ts.add<Recorder>("a");
  auto& b = ts.add<Recorder>("b");
  ts.awake();
  std::vector<std::string> order;
  // Shared log through b.
  b.startRoutine("x", b.waits("late", {0.3f}));
  // The body belongs to b and writes to b's log, while a owns the routine. Order must hold across
  // owners.
  a.startRoutine("y", b.waits("early", {0.3f}));  // started second, owned by a
  // Due at 0.25, before the other two, but at 0.1 per frame all three resume on frame 3. It still
  // comes last, so start order decides and not the due time.
  b.startRoutine("z", b.waits("third", {0.25f}));
  ts.step(4);
  std::vector<std::string> labels;
  for (auto& [f, l] : b.log)
    if (l.find(":start") == std::string::npos) labels.push_back(l);
  EXPECT_EQ(labels, (std::vector<std::string>{"late", "early", "third"}));
}

// Two routines share the name "a", and one stop must end both, which leaves only "b" running.
TEST(Routine, StopByNameEndsOnlyThatNameAndMissingNameIsFine) {
  test::TestScene ts;
  ts.dt = 0.1f;
  auto& r = ts.add<Recorder>("r");
  ts.awake();
  r.startRoutine("a", r.waits("a", {0.1f, 0.1f, 0.1f}));
  r.startRoutine("a", r.waits("a2", {0.1f, 0.1f, 0.1f}));
  r.startRoutine("b", r.waits("b", {0.1f, 0.1f, 0.1f}));
  ts.step(1);
  r.stopRoutine("a");
  r.stopRoutine("not-running");
  EXPECT_EQ(r.routineCount(), 1);
  ts.step(5);
  int a = 0, b = 0;
  for (auto& [f, l] : r.log) {
    // Exact matches leave out the ":start" entries, so only steps taken after a wait are counted.
    if (l == "a" || l == "a2") ++a;
    if (l == "b") ++b;
  }
  EXPECT_EQ(a, 2);  // one step each before the stop
  EXPECT_EQ(b, 3);
  EXPECT_EQ(r.routineCount(), 0);
}

TEST(Routine, RoutineMayStopItselfAndEndsAtItsNextWait) {
  test::TestScene ts;
  auto& r = ts.add<Recorder>("r");
  ts.awake();
  r.startRoutine("self", r.stopsSelf());
  ts.step(5);
  std::vector<std::string> labels;
  for (auto& [f, l] : r.log) labels.push_back(l);
  EXPECT_EQ(labels, (std::vector<std::string>{"self:start", "self:after-stop"}));
  EXPECT_EQ(r.routineCount(), 0);
}

// The victim must be set before stopOther reaches its first resume, where the pointer is used.
struct Stopper : eng::Component {
  eng::Component* victim = nullptr;
  Routine stopOther() {
    co_await eng::wait(0.1f);
    victim->stopAllRoutines();
  }
};

// Both waits end on frame 1. The recorder's routine is already due when it is stopped, and it
// still must not run.
TEST(Routine, StoppedFromAnotherRoutineInTheSameFrame) {
  test::TestScene ts;
  ts.dt = 0.1f;
  auto& s = ts.add<Stopper>("s");
  auto& r = ts.add<Recorder>("r");
  ts.awake();
  s.victim = &r;
  s.startRoutine(s.stopOther());                    // resumes first at frame 1
  r.startRoutine("w", r.waits("w", {0.1f, 0.1f}));  // would resume at frame 1 too
  ts.step(3);
  ASSERT_EQ(r.log.size(), 1u);  // only the first step
}

TEST(Routine, DeactivatingTheObjectEndsItsRoutinesAndStartOnInactiveDoesNothing) {
  test::TestScene ts;
  auto& parent = ts.make("p");
  auto& child = ts.make("c", &parent);
  auto& r = child.addComponent<Recorder>();
  ts.awake();
  r.startRoutine("w", r.waits("w", {0.1f, 0.1f}));
  parent.setActive(false);
  EXPECT_EQ(r.routineCount(), 0);
  // Not even the first step may run: the log at the end holds "w:start" but no "again:start".
  r.startRoutine("w", r.waits("again", {0.1f}));
  EXPECT_EQ(r.routineCount(), 0);
  // Activating the object again does not bring back the routines that its deactivation ended.
  parent.setActive(true);
  ts.step(30);
  ASSERT_EQ(r.log.size(), 1u);
  EXPECT_EQ(r.log[0].second, "w:start");
}

TEST(Routine, ArgumentsAreCarriedAndNeverStartedRoutineRunsNothing) {
  test::TestScene ts;
  auto& r = ts.add<Recorder>("r");
  ts.awake();
  r.startRoutine("args", r.withArgs(7, "x"));
  { Routine unused = r.waits("unused", {1.f}); }
  // The routine that was created and dropped logged nothing, so calling a coroutine runs none of
  // its body until startRoutine takes it.
  ASSERT_EQ(r.log.size(), 1u);
  EXPECT_EQ(r.log[0].second, "args:7x");
  EXPECT_EQ(r.routineCount(), 0);
}

TEST(Routine, FramesAreRecycled) {
  test::TestScene ts;
  auto& r = ts.add<Recorder>("r");
  ts.awake();
  for (int i = 0; i < 50; ++i) r.startRoutine("w", r.waits("w", {0.f}));
  ts.step(2);
  // Measured after the first batch has grown the arena and finished. A zero wait ends on the next
  // frame, so two steps complete each batch, and 20 more rounds of 50 must fit in the same chunks.
  const auto chunks = eng::RoutineArena::heapChunks();
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 50; ++i) r.startRoutine("w", r.waits("w", {0.f}));
    ts.step(2);
  }
  EXPECT_EQ(eng::RoutineArena::heapChunks(), chunks);
}

}  // namespace
