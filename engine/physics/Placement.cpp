/*
 * Turns the state of components and Transforms into what Bullet needs: convex shapes with volumes,
 * world poses, body modes, and collision groups with their masks. shapeWorld() leads from a
 * collider to a placed shape: it reads the world scale, has buildShape() renew a missing or
 * outdated shape, then adds the scaled centre to the pose. Nothing is remembered here between
 * calls; results are returned or written into the ColliderEntry passed in.
 */
#include "engine/physics/detail/Placement.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"

namespace eng::physics_detail {

namespace {

// Floor for half extents and radii, so that a zero size or scale still gives a shape with some
// thickness and a volume above zero.
constexpr float kMinExtent = 1e-3f;

// Climbs to the root, because one inactive or dying ancestor switches off everything below it.
bool reallyActive(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    if (!g.activeSelf() || g.destroying()) return false;
  }
  return true;
}

float maxAbs(float a, float b) {
  return std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

// The masks must stay symmetric: Bullet's default filter pairs two objects only when each one's
// mask holds the other's group, so a bit added to one case needs its mirror in the other. A
// combination of groups matches no case and pairs with nothing.
int groupMask(int g) {
  constexpr int kBodies = kGroupDynamic | kGroupFrozen;  // non-kinematic bodies
  constexpr int kTriggers = kGroupTriggerBody | kGroupTriggerStatic | kGroupTriggerMoved;
  // Solid pairs need a non-kinematic body; trigger pairs need a trigger and at least one side
  // that is a body or moved by code. A resting body pairs as a dynamic one, except with other
  // resting bodies and the static world: those pairs keep their state while both lie still.
  switch (g) {
    case kGroupDynamic:
    case kGroupFrozen:
      return kBodies | kGroupResting | kGroupKinematic | kGroupStatic | kGroupMoved | kTriggers;
    case kGroupResting:
      return kBodies | kGroupKinematic | kGroupMoved | kTriggers;
    case kGroupKinematic:
    case kGroupMoved:
      return kBodies | kGroupResting | kTriggers;
    case kGroupStatic:
      return kBodies | kGroupTriggerBody | kGroupTriggerMoved;
    case kGroupTriggerBody:
    case kGroupTriggerMoved:
      return kBodies | kGroupResting | kGroupKinematic | kGroupStatic | kGroupMoved | kTriggers;
    case kGroupTriggerStatic:
      return kBodies | kGroupResting | kGroupKinematic | kGroupMoved | kGroupTriggerBody |
             kGroupTriggerMoved;
    default:
      return 0;
  }
}

bool participates(const Component& c) {
  return c.enabled() && reallyActive(c.gameObject());
}

// Mixes the version and address of each Transform from `t` up to, but not including, `stop`, so
// one comparison reveals a changed version or a new parent. Equal values make an unchanged chain
// very likely, not certain.
std::uint64_t chainSig(const Transform* t, const Transform* stop) {
  std::uint64_t h = 1469598103934665603ull;
  for (; t && t != stop; t = t->parent()) {
    h = (h ^ t->version()) * 1099511628211ull;
    h = (h ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(t))) * 1099511628211ull;
  }
  return h;
}

btTransform poseOf(const Transform& t) {
  return btTransform(toBt(t.rotation()), toBt(t.position()));
}

// Column lengths carry no sign: a scale of -2 comes back as 2.
Vec3 lossyScale(const Transform& t) {
  const Mat4 m = t.localToWorld();
  return Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
}

// The tolerance is 1e-5 for scales up to 1 and grows with `b` beyond that (0.002 at 200), so
// rounding noise does not pass for a new scale.
bool sameScale(Vec3 a, Vec3 b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-5f * std::max(1.f, std::fabs(b[i]))) return false;
  return true;
}

void buildShape(ColliderEntry& e, Vec3 scale) {
  // The shape is built by placement new inside the entry, so it is ended by an explicit destructor
  // call, never by delete, before the next one takes the same bytes.
  if (e.shape) e.shape->~btConvexInternalShape();
  e.shape = nullptr;
  const Collider& c = *e.collider;
  constexpr float kPi = 3.14159265f;
  switch (c.shape()) {
    case Collider::Shape::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      const Vec3 he = glm::max(glm::abs(box.size * scale) * 0.5f, Vec3(kMinExtent));
      e.shape = new (e.storage) btBoxShape(toBt(he));
      e.volume = 8.f * he.x * he.y * he.z;
      break;
    }
    case Collider::Shape::Sphere: {
      const auto& sph = static_cast<const SphereCollider&>(c);
      // A sphere cannot be stretched, so the largest axis counts: radius 0.5 under scale (1, 3, 2)
      // becomes 1.5.
      const float s = std::max(maxAbs(scale.x, scale.y), std::fabs(scale.z));
      const float r = std::max(std::fabs(sph.radius) * s, kMinExtent);
      e.shape = new (e.storage) btSphereShape(r);
      e.volume = 4.f / 3.f * kPi * r * r * r;
      break;
    }
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const int axis = cap.direction >= 0 && cap.direction <= 2 ? cap.direction : 1;
      const float along = std::fabs(scale[axis]);
      const float across = maxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float r = std::max(std::fabs(cap.radius) * across, kMinExtent);
      // The authored height includes both caps, Bullet's only the part between their centres.
      // Radius 0.5 and height 2 along y under scale (1, 2, 1) give r = 0.5 and h = 4 - 1 = 3; a
      // capsule too short for its caps gets h = 0.
      const float h = std::max(std::fabs(cap.height) * along - 2.f * r, 0.f);
      if (axis == 0)
        e.shape = new (e.storage) btCapsuleShapeX(r, h);
      else if (axis == 2)
        e.shape = new (e.storage) btCapsuleShapeZ(r, h);
      else
        e.shape = new (e.storage) btCapsuleShape(r, h);
      e.volume = kPi * r * r * h + 4.f / 3.f * kPi * r * r * r;
      break;
    }
  }
  e.shape->setUserPointer(&e);
  e.scale = scale;
}

btTransform shapeWorld(ColliderEntry& e) {
  const Transform& t = e.collider->transform();
  const Vec3 s = lossyScale(t);
  if (!e.shape || !sameScale(s, e.scale)) buildShape(e, s);
  // The pose holds no scale, so the centre is scaled by hand before the object's rotation turns
  // it.
  return poseOf(t) * btTransform(btQuaternion::getIdentity(), toBt(e.collider->center * s));
}

BodyMode modeOf(const RigidBody& rb) {
  // Tested first, so a kinematic body with every axis frozen is still Kinematic.
  if (rb.isKinematic()) return BodyMode::Kinematic;
  if ((rb.constraints() & kFreezeAll) == kFreezeAll) return BodyMode::Frozen;
  return BodyMode::Dynamic;
}

int groupOf(BodyMode m) {
  switch (m) {
    case BodyMode::Dynamic:
      return kGroupDynamic;
    case BodyMode::Frozen:
      return kGroupFrozen;
    case BodyMode::Kinematic:
      return kGroupKinematic;
  }
  return kGroupDynamic;
}

int groupOf(const ColliderEntry& e) {
  if (e.kind == ColliderEntry::Kind::AttachedTrigger) return kGroupTriggerBody;
  if (e.trigger) return e.moved ? kGroupTriggerMoved : kGroupTriggerStatic;
  return e.moved ? kGroupMoved : kGroupStatic;
}

// A set flag gives 0, a clear one 1: with only the `y` bit in `c` the result is (1, 0, 1).
Vec3 factorOf(int c, int x, int y, int z) {
  return Vec3((c & x) ? 0.f : 1.f, (c & y) ? 0.f : 1.f, (c & z) ? 0.f : 1.f);
}

}  // namespace eng::physics_detail
