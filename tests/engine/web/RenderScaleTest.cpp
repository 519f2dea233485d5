/*
 * Feeds runs of frame times to RenderScale and checks when its step moves: down after 20 long
 * frames, up after 120 short ones, and later still once a raise had to be taken back. Step 0 is
 * full size.
 */
#include "engine/web/RenderScale.h"

#include <gtest/gtest.h>

namespace {

using eng::RenderScale;

// Feeds `n` frames of `ms` each; the number of changes they made.
int feed(RenderScale& r, int n, double ms) {
  // Counts changes in either direction, so callers check step() as well.
  int changes = 0;
  for (int i = 0; i < n; ++i) changes += r.frame(ms) ? 1 : 0;
  return changes;
}

TEST(RenderScaleTest, StepsDownOneAtATimeWhileFramesRunLongAndStopsAtTheSmallest) {
  RenderScale r;
  EXPECT_EQ(r.scale(), 1.0);
  EXPECT_EQ(feed(r, 19, 60.0), 0) << "no change before downAfter frames";
  EXPECT_TRUE(r.frame(60.0));
  EXPECT_EQ(r.step(), 1);
  EXPECT_EQ(feed(r, 19, 60.0), 0) << "each step waits its own run of long frames";
  // One change is already made, which leaves kStepCount - 2 until the last step.
  EXPECT_EQ(feed(r, 200, 60.0), RenderScale::kStepCount - 2);
  EXPECT_EQ(r.step(), RenderScale::kStepCount - 1);
  EXPECT_EQ(r.scale(), RenderScale::kSteps[RenderScale::kStepCount - 1]);
}

TEST(RenderScaleTest, StepsBackUpOnlyAfterALongRunOfShortFrames) {
  RenderScale r;
  feed(r, 40, 60.0);
  ASSERT_EQ(r.step(), 2);
  EXPECT_EQ(feed(r, 119, 16.7), 0);
  EXPECT_TRUE(r.frame(16.7));
  EXPECT_EQ(r.step(), 1);
  // A raise that held leaves the next wait at 120 frames.
  EXPECT_EQ(feed(r, 120, 16.7), 1);
  EXPECT_EQ(r.step(), 0);
  EXPECT_EQ(feed(r, 1000, 16.7), 0) << "never above full size";
}

TEST(RenderScaleTest, FramesBetweenTheThresholdsChangeNothing) {
  RenderScale r;
  feed(r, 20, 60.0);
  ASSERT_EQ(r.step(), 1);
  // 22 ms: neither long enough to go down nor short enough to go up.
  EXPECT_EQ(feed(r, 2000, 22.0), 0);
  EXPECT_EQ(r.step(), 1);
}

TEST(RenderScaleTest, OneSlowFrameAmongFastOnesIsNoReasonToStepDown) {
  RenderScale r;
  // At step 0 no raise is possible, so a change here could only be a step down.
  for (int i = 0; i < 500; ++i) EXPECT_FALSE(r.frame(i % 30 == 0 ? 80.0 : 16.7)) << i;
}

TEST(RenderScaleTest, ARaiseTakenBackMakesTheNextRaiseWaitLonger) {
  RenderScale r;
  feed(r, 20, 60.0);
  feed(r, 120, 16.7);
  ASSERT_EQ(r.step(), 0);
  feed(r, 20, 60.0);  // the raise was too much
  ASSERT_EQ(r.step(), 1);
  // 120 becomes 240: 239 frames change nothing and the next one raises.
  EXPECT_EQ(feed(r, 239, 16.7), 0) << "the wait doubled";
  EXPECT_TRUE(r.frame(16.7));
}

TEST(RenderScaleTest, ARestartForgetsTheFramesBeforeIt) {
  RenderScale r;
  feed(r, 19, 60.0);
  r.restart();
  // Had the earlier 19 still counted, the first of these would make 20 and step down.
  EXPECT_EQ(feed(r, 19, 60.0), 0);
  EXPECT_TRUE(r.frame(60.0));
}

}  // namespace
