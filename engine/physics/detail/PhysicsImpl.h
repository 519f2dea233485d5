#pragma once
// Private to engine/physics: the Bullet side of the physics world. Included only by the .cpp
// files of this module.
#include <cstdint>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BodyRegistry.h"
#include "engine/physics/detail/BulletCommon.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/detail/RestRule.h"

namespace eng {

/// The Bullet world with its registry of bodies and its contact tracker; runs the steps and
/// answers the queries.
struct PhysicsWorld::Impl {
  explicit Impl(Scene& s);

  /// One fixed step: poses in, simulate, poses out, beginnings collected and delivered.
  void step();
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
               RayHit& hit) const;

  Scene& scene;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  physics_detail::ContactTracker contacts;
  // After the world: takes what is left out of it before the world goes.
  physics_detail::BodyRegistry registry;

  /// The settings of the current frame, copied from PhysicsWorld::settings.
  PhysicsSettings settings;
  double accumulator = 0.0;
  std::uint64_t steps = 0;

 private:
  void syncBeforeStep(const physics_detail::RestRule& rule);
  void writeBackAfterStep();
  void deliver();
};

}  // namespace eng
