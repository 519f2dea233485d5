/*
 * Checks what a ray cast through the physics world hits, and the distance, point and normal it
 * returns. One table runs differing directions, lengths and layer masks against a fixed scene, and
 * a separate test moves a collider by code and casts after the next step.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsRig.h"

namespace {

using eng::Vec3;
using test::PhysicsRig;

struct RayCase {
  const char* name;
  Vec3 direction;
  float maxDistance;
  std::uint32_t mask;
  const char* expected;  // name of the object hit, or nullptr for a miss
  // Measured from the origin in world units; not read when a miss is expected.
  float distance;
};

class Raycast : public ::testing::TestWithParam<RayCase> {};

// From the origin along +Z: a box on layer 0 (near face at z = 4.5), a sphere on layer 3
// (near point at z = 9.5), a trigger on layer 5 (near face at z = 14), all static; a box on
// layer 0 along -X at x = -3 (near face -2.5), part of a body.
TEST_P(Raycast, NearestHitWithinDistanceOnMaskedLayers) {
  const RayCase c = GetParam();
  PhysicsRig r;
  auto& nearBox = r.box("near", Vec3(0, 0, 5), Vec3(1));
  auto& farBall = r.sphere("far", Vec3(0, 0, 10), 0.5f);
  farBall.setLayer(3);
  auto& zone = r.box("zone", Vec3(0, 0, 15), Vec3(2));
  zone.setLayer(5);
  PhysicsRig::col(zone).isTrigger = true;
  auto& holder = r.ts.make("holder");
  holder.transform().setPosition(Vec3(-3, 0, 0));
  PhysicsRig::body(holder).setUseGravity(false);
  // The collider is on a child of the body's object, and a hit must name this child, not the
  // holder.
  r.box("side", Vec3(-3, 0, 0), Vec3(1), &holder);
  (void)nearBox;
  r.ts.awake();
  r.ts.step();
  eng::RayHit hit;
  const bool got = r.world().raycast(Vec3(0), c.direction, c.maxDistance, c.mask, hit);
  // Returning here also keeps the zero direction away from glm::normalize below.
  if (!c.expected) {
    EXPECT_FALSE(got);
    return;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  EXPECT_NEAR(glm::length(hit.point - glm::normalize(c.direction) * c.distance), 0.f, 1e-3f);
  // The rays meet flat faces or the sphere's pole head on, so the normal points straight back
  // along the ray.
  EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(c.direction)), -1.f, 1e-3f);
}

constexpr std::uint32_t kAll = ~0u;

// Bit n of the mask stands for layer n, so ~1u leaves out layer 0 and lets the ray pass the near
// box. The direction of length 7 must still give 4.5, as distance does not scale with it. Lengths
// 4.4 and 4.6 bracket the near face at 4.5.
INSTANTIATE_TEST_SUITE_P(
    Table, Raycast,
    ::testing::Values(RayCase{"nearest_of_several", Vec3(0, 0, 1), 100.f, kAll, "near", 4.5f},
                      RayCase{"unnormalised_direction", Vec3(0, 0, 7), 100.f, kAll, "near", 4.5f},
                      RayCase{"mask_skips_layer0", Vec3(0, 0, 1), 100.f, ~1u, "far", 9.5f},
                      RayCase{"trigger_is_hit", Vec3(0, 0, 1), 100.f, 1u << 5, "zone", 14.f},
                      RayCase{"only_masked_layer_missing", Vec3(0, 0, 1), 100.f, 1u << 7, nullptr,
                              0.f},
                      RayCase{"too_short", Vec3(0, 0, 1), 4.4f, kAll, nullptr, 0.f},
                      RayCase{"just_long_enough", Vec3(0, 0, 1), 4.6f, kAll, "near", 4.5f},
                      RayCase{"child_of_body", Vec3(-1, 0, 0), 10.f, kAll, "side", 2.5f},
                      RayCase{"nothing_that_way", Vec3(0, 1, 0), 100.f, kAll, nullptr, 0.f},
                      RayCase{"zero_direction", Vec3(0), 100.f, kAll, nullptr, 0.f},
                      RayCase{"zero_mask", Vec3(0, 0, 1), 100.f, 0u, nullptr, 0.f}),
    [](const auto& row) { return std::string(row.param.name); });

// The near face moves from z = 4.5 to 7.5; a result of 4.5 would mean the world still held the old
// place.
TEST(Raycast, FollowsObjectsMovedByCodeAfterTheNextStep) {
  PhysicsRig r;
  auto& target = r.box("target", Vec3(0, 0, 5), Vec3(1));
  r.ts.awake();
  target.transform().setPosition(Vec3(0, 0, 8));
  r.ts.step();
  eng::RayHit hit;
  ASSERT_TRUE(r.world().raycast(Vec3(0), Vec3(0, 0, 1), 100.f, ~0u, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

}  // namespace
