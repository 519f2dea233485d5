/*
 * Checks position, rotation and scale through parent chains, in world and in local terms. Each
 * test builds a few objects, sets one side (world or local) and reads the other. The expected
 * values rest on +Z being forward, +Y up and angles in degrees. Comparisons allow a small error
 * where rotations or scales are involved, while repeated reads of an unchanged matrix must be
 * identical.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/support/TestScene.h"

namespace {

using eng::Vec3;

// Compares each axis separately, so a failure names the component that is off.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct EulerCase {
  Vec3 in;
  Vec3 expectedRead;  // what eulerAngles() reports back
};

class EulerTest : public ::testing::TestWithParam<EulerCase> {};

// The tolerance is wider than the default because the angles are recovered from a stored rotation,
// which costs precision.
TEST_P(EulerTest, RoundTripsIntoZeroTo360) {
  test::TestScene ts;
  auto& o = ts.make("o");
  o.transform().setEulerAngles(GetParam().in);
  expectNear(o.transform().eulerAngles(), GetParam().expectedRead, 2e-3f);
}

// Angles are read back within one turn: -10 becomes 350, 370 becomes 10 and -30 becomes 330.
INSTANTIATE_TEST_SUITE_P(
    Table, EulerTest,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{0, 350, 0}, {0, 350, 0}},
                      EulerCase{{0, -10, 0}, {0, 350, 0}}, EulerCase{{0, 180, 0}, {0, 180, 0}},
                      EulerCase{{0, 370, 0}, {0, 10, 0}}, EulerCase{{30, 45, 60}, {30, 45, 60}},
                      EulerCase{{-30, 200, 10}, {330, 200, 10}},
                      EulerCase{{0, 90, 0}, {0, 90, 0}}));

TEST(Transform, YawTurnsForwardTowardsPlusX) {
  test::TestScene ts;
  auto& o = ts.make("o");
  o.transform().setEulerAngles({0, 90, 0});
  expectNear(o.transform().forward(), {1, 0, 0});
  // Pitch 90 looks down.
  o.transform().setEulerAngles({90, 0, 0});
  expectNear(o.transform().forward(), {0, -1, 0});
}

TEST(Transform, WorldAndLocalThroughAParentChain) {
  test::TestScene ts;
  auto& a = ts.make("a");
  auto& b = ts.make("b", &a);
  a.transform().setPosition({10, 0, 0});
  a.transform().setEulerAngles({0, 90, 0});
  a.transform().setLocalScale({2, 2, 2});
  b.transform().setLocalPosition({0, 0, 1});  // one unit forward of a, scaled by 2
  // The local offset of 1 along Z is scaled to 2 and turned by the 90 degree yaw onto +X: 10 + 2 =
  // 12.
  expectNear(b.transform().position(), {12, 0, 0});
  b.transform().setPosition({10, 5, 0});
  // The world offset from a is 5 upwards. The yaw leaves it alone and the scale of 2 halves it to
  // 2.5.
  expectNear(b.transform().localPosition(), {0, 2.5f, 0});
  expectNear(b.transform().eulerAngles(), {0, 90, 0});
  b.transform().setEulerAngles({0, 0, 0});
  // To face 0 in the world under a parent turned by 90, the local yaw must be -90, which reads as
  // 270.
  expectNear(b.transform().localEulerAngles(), {0, 270, 0});
}

TEST(Transform, AWorldPoseReadOnceFollowsEveryLaterChangeUpTheChain) {
  // World matrices are kept between reads: each change below must reach the grandchild, also
  // when only an ancestor changed or the chain itself was rewired.
  test::TestScene ts;
  auto& a = ts.make("a");
  auto& b = ts.make("b", &a);
  auto& c = ts.make("c", &b);
  auto& d = ts.make("d");
  c.transform().setLocalPosition({0, 0, 1});
  // This first read gives the matrices a chance to be stored, so that the changes below could
  // expose a stale one.
  expectNear(c.transform().position(), {0, 0, 1});
  a.transform().setPosition({5, 0, 0});
  expectNear(c.transform().position(), {5, 0, 1});
  b.transform().setLocalScale({3, 3, 3});
  expectNear(c.transform().position(), {5, 0, 3});
  a.transform().setEulerAngles({0, 90, 0});
  // The offset of 3 along Z now points along +X, so x is 5 + 3 = 8.
  expectNear(c.transform().position(), {8, 0, 0});
  expectNear(c.transform().eulerAngles(), {0, 90, 0});
  d.transform().setPosition({0, 7, 0});
  b.transform().setParent(&d.transform(), false);  // local values kept, new ancestor
  // b keeps its local scale of 3 under the new parent, so c sits 3 ahead of d.
  expectNear(c.transform().position(), {0, 7, 3});
  d.transform().setPosition({0, 9, 0});
  expectNear(c.transform().position(), {0, 9, 3});
  expectNear(c.transform().eulerAngles(), {0, 0, 0});  // a's turn is no longer above it
  b.transform().setLocalEulerAngles({0, 90, 0});
  expectNear(c.transform().eulerAngles(), {0, 90, 0});
  expectNear(c.transform().position(), {3, 9, 0});
  // Two reads with no change in between must match exactly. Column 3 of the matrix holds the
  // translation.
  const eng::Mat4 m = c.transform().localToWorld();
  EXPECT_EQ(m, c.transform().localToWorld());
  expectNear(eng::Vec3(m[3]), {3, 9, 0});
}

TEST(Transform, ReparentKeepsWorldPoseOrLocalValues) {
  test::TestScene ts;
  auto& a = ts.make("a");
  auto& b = ts.make("b");
  auto& c = ts.make("c");
  a.transform().setPosition({5, 0, 0});
  c.transform().setPosition({1, 2, 3});
  ASSERT_TRUE(c.transform().setParent(&a.transform(), true));
  expectNear(c.transform().position(), {1, 2, 3});
  // The world position stays, so the local one becomes 1 - 5 = -4 on x.
  expectNear(c.transform().localPosition(), {-4, 2, 3});
  ASSERT_TRUE(b.transform().setParent(&a.transform(), false));
  // b's local position of zero is kept, which moves it onto its new parent at x = 5.
  expectNear(b.transform().position(), {5, 0, 0});
  EXPECT_EQ(ts.scene.find("/a/c"), &c);
  EXPECT_EQ(ts.scene.find("a/b"), &b);
  EXPECT_EQ(ts.scene.find("/c"), nullptr);
  // No cycles.
  EXPECT_FALSE(a.transform().setParent(&c.transform()));
  // Parenting to itself is refused like parenting to a descendant, and setParent reports both by
  // returning false.
  EXPECT_FALSE(a.transform().setParent(&a.transform()));
}

TEST(Transform, LookAtPointsPlusZAtTheTarget) {
  test::TestScene ts;
  auto& o = ts.make("o");
  o.transform().setPosition({1, 0, 1});
  o.transform().lookAt({1, 0, 5});
  expectNear(o.transform().forward(), {0, 0, 1});
  o.transform().lookAt({-3, 0, 1});
  expectNear(o.transform().forward(), {-1, 0, 0});
  EXPECT_NEAR(o.transform().eulerAngles().y, 270.f, 1e-3f);
  const auto before = o.transform().rotation();
  // There is no direction to a target at the object's own position. The rotation must stay as it
  // was, which a dot product of 1 between the two unit quaternions shows.
  o.transform().lookAt({1, 0, 1});  // its own position: unchanged
  EXPECT_NEAR(glm::dot(before, o.transform().rotation()), 1.f, 1e-6f);
}

}  // namespace
