// Steady play must not allocate: pooled bodies going in and out of the world, objects moved by
// code, contacts, triggers and ray casts all reuse memory once warmed up.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsRig.h"
#include "tests/support/AllocCounter.h"

namespace {

using eng::Vec3;
using test::PhysicsRig;

struct Counter : eng::Component {
  int contacts = 0;
  int overlaps = 0;
  void onCollisionEnter(const eng::Collision& c) override { contacts += c.contactCount > 0; }
  void onTriggerEnter(eng::Collider&) override { ++overlaps; }
};

TEST(PhysicsAllocation, SteadyPlayAllocatesNothing) {
  PhysicsRig r;
  r.floor();
  auto& zone = r.box("zone", Vec3(0, 1, 0), Vec3(4, 2, 4));
  PhysicsRig::col(zone).isTrigger = true;
  auto& zc = zone.addComponent<Counter>();
  auto& walker = r.box("walker", Vec3(-4, 0.5f, 0), Vec3(1));  // no body, moved by code
  auto& wc = walker.addComponent<Counter>();
  auto& car = r.box("car", Vec3(0, 0.5f, -4), Vec3(1, 1, 2));
  PhysicsRig::body(car).setConstraints(eng::kFreezeAll);
  auto& horn = r.sphere("horn", Vec3(0, 0.5f, -4), 1.5f, &car);
  PhysicsRig::col(horn).isTrigger = true;
  std::vector<eng::GameObject*> items;
  for (int i = 0; i < 12; ++i) {
    auto& m = r.box("money", Vec3(0, -10, 0), Vec3(0.3f, 0.05f, 0.15f));
    PhysicsRig::body(m, 0.1f);
    m.addComponent<Counter>();
    m.setActive(false);
    items.push_back(&m);
  }
  r.ts.awake();

  eng::RayHit hit;
  int rayHits = 0;
  const auto cycle = [&](int n) {
    const auto fn = static_cast<float>(n);
    for (int i = 0; i < 12; ++i) {
      eng::GameObject& m = *items[static_cast<std::size_t>(i)];
      const auto fi = static_cast<float>(i);
      m.setActive(true);
      m.transform().setLocalScale(Vec3(0.f));
      m.transform().setPosition(Vec3(-1.5f + 0.25f * fi, 5, 0.1f * fn));
      m.transform().setEulerAngles(Vec3(37.f * fi, 11.f * fi, 5.f * fn));
      auto* rb = m.getComponent<eng::RigidBody>();
      rb->setVelocity(Vec3(0.f));
      rb->setAngularVelocity(Vec3(0.f));
    }
    for (int f = 0; f < 150; ++f) {
      const float t = static_cast<float>(f) / 150.f;
      for (eng::GameObject* m : items)
        if (f < 5) m->transform().setLocalScale(Vec3(0.2f * static_cast<float>(f + 1)));
      walker.transform().setPosition(Vec3(-4.f + 8.f * t, 0.5f, 0));
      car.transform().setPosition(Vec3(-6.f + 12.f * t, 0.5f, -1.f));
      if (r.world().raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20.f, ~0u, hit)) ++rayHits;
      r.ts.step();
      // Half the items are picked up on the way.
      if (f == 100)
        for (std::size_t i = 0; i < items.size(); i += 2) items[i]->setActive(false);
    }
    for (eng::GameObject* m : items) m->setActive(false);
  };

  // Warm-up: pools and free lists grow to the scenario's peak.
  for (int n = 0; n < 4; ++n) cycle(n);
  const std::uint64_t news = test::allocations();
  const std::uint64_t backend = eng::PhysicsWorld::backendHeapAllocations();
  for (int n = 4; n < 8; ++n) cycle(n);
  EXPECT_EQ(test::allocations() - news, 0u);
  EXPECT_EQ(eng::PhysicsWorld::backendHeapAllocations() - backend, 0u);
  // The scenario did exercise the paths it is about.
  EXPECT_GT(items[1]->getComponent<Counter>()->contacts, 3);
  EXPECT_GT(zc.overlaps, 6);
  EXPECT_GT(wc.contacts, 0);
  EXPECT_GT(rayHits, 0);
}

}  // namespace
