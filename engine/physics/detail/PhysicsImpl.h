#pragma once
// Private to engine/physics: the Bullet side of the physics world. Included only by the .cpp
// files of this module.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace eng::physics_detail {

/// Routes every Bullet allocation through size-class free lists, so that adding and removing
/// bodies, pairs and manifolds during play reuses memory instead of calling the heap.
/// Installed once, before the first Bullet object is made.
void installBulletArena();
/// Blocks the arena has taken from the heap so far (grows only while it warms up).
std::uint64_t bulletArenaHeapAllocations();

inline btVector3 toBt(Vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
inline Vec3 toVec(const btVector3& v) {
  return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(Quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat toQuat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

/// How a body is simulated.
enum class BodyMode {
  Dynamic,    ///< moved by Bullet; the Transform follows
  Frozen,     ///< dynamic, every axis frozen: carried by its Transform like a kinematic body
  Kinematic,  ///< moved by code through its Transform
};

/// Collision groups (bit per kind of object); which pairs Bullet tests follows from the
/// reporting rules, see groupMask().
enum Group : int {
  kGroupDynamic = 1 << 0,        ///< solid shapes of a simulated body
  kGroupFrozen = 1 << 1,         ///< solid shapes of an all-frozen dynamic body
  kGroupKinematic = 1 << 2,      ///< solid shapes of a kinematic body
  kGroupStatic = 1 << 3,         ///< solid collider without a body, never moved
  kGroupMoved = 1 << 4,          ///< solid collider without a body, moved by code
  kGroupTriggerBody = 1 << 5,    ///< trigger belonging to a body
  kGroupTriggerStatic = 1 << 6,  ///< trigger without a body, never moved
  kGroupTriggerMoved = 1 << 7,   ///< trigger without a body, moved by code
};

/// The groups a member of `group` must pair with.
int groupMask(int group);

enum ObjectTag : int { kTagBody = 1, kTagCollider = 2 };

struct BodyEntry;

constexpr std::size_t kShapeBytes = sizeof(btBoxShape) > sizeof(btCapsuleShape)
                                        ? (sizeof(btBoxShape) > sizeof(btSphereShape)
                                               ? sizeof(btBoxShape)
                                               : sizeof(btSphereShape))
                                        : (sizeof(btCapsuleShape) > sizeof(btSphereShape)
                                               ? sizeof(btCapsuleShape)
                                               : sizeof(btSphereShape));

/// The world's record of one Collider component (lives as long as the component).
struct ColliderEntry {
  enum class Kind {
    None,             ///< not in the world
    Child,            ///< solid shape in its body's compound
    AttachedTrigger,  ///< trigger following its body, own Bullet object
    Standalone,       ///< no body: static, or moved by code, own Bullet object
  };
  explicit ColliderEntry(Collider& c) : collider(&c) {}
  ~ColliderEntry() {
    if (shape) shape->~btConvexInternalShape();
    delete object;
  }
  ColliderEntry(const ColliderEntry&) = delete;
  ColliderEntry& operator=(const ColliderEntry&) = delete;

  Collider* collider;
  Kind kind = Kind::None;
  BodyEntry* body = nullptr;
  /// Fresh each time the collider enters the world; contact pairs are keyed by it.
  std::uint32_t id = 0;
  /// Standalone: its pose has changed since it first entered the world (sticky).
  bool moved = false;
  bool trigger = false;
  btConvexInternalShape* shape = nullptr;  ///< lives in `storage`
  alignas(16) unsigned char storage[kShapeBytes];
  btRigidBody* object = nullptr;  ///< own Bullet object (trigger or standalone), made on demand
  btTransform local = btTransform::getIdentity();  ///< Child/trigger: placement in the body
  btTransform scratch = btTransform::getIdentity();
  std::uint64_t sig = 0;  ///< pose signature (full chain, or relative to the body's object)
  Vec3 scale{-1.f};       ///< world scale the shape was built for
  float volume = 0.f;
  int childIndex = -1;
  int listIndex = -1;
};

/// The world's record of one RigidBody component.
struct BodyEntry {
  explicit BodyEntry(RigidBody& r);
  ~BodyEntry();
  BodyEntry(const BodyEntry&) = delete;
  BodyEntry& operator=(const BodyEntry&) = delete;

  RigidBody* rb;
  btCompoundShape* compound = nullptr;
  btRigidBody* body = nullptr;
  BodyMode mode = BodyMode::Dynamic;
  bool inWorld = false;
  std::vector<ColliderEntry*> children;  ///< parallel to the compound's children
  std::vector<ColliderEntry*> triggers;
  int remote = 0;          ///< attached colliders that sit on other objects than the body's
  btVector3 com{0, 0, 0};  ///< centre of mass in the object's (unscaled) frame
  std::uint64_t sig = 0;
  Vec3 scale{1.f};
  Vec3 preVelocity{0.f};  ///< velocity just before the current step
  float mass = 0.f;       ///< authored values the Bullet body was configured with
  float drag = 0.f;
  float angularDrag = 0.f;
  int listIndex = -1;
};

/// One collider pair touching (or overlapping) during a step; `a` has the lower id.
struct PairContact {
  std::uint64_t key = 0;
  ColliderEntry* a = nullptr;
  ColliderEntry* b = nullptr;
  bool trigger = false;
  int count = 0;
  ContactPoint points[Collision::kMaxContacts];  ///< normals point from b towards a
  Vec3 velA{0.f};
  Vec3 velB{0.f};
};

/// The beginning of a contact or overlap, copied for delivery.
struct Begin {
  Collider* a;
  Collider* b;
  GameObject* bodyObjA;  ///< object of a's body when it is not a's own object
  GameObject* bodyObjB;
  RigidBody* bodyA;
  RigidBody* bodyB;
  bool trigger;
  int count;
  ContactPoint points[Collision::kMaxContacts];
  Vec3 velA;
  Vec3 velB;
};

}  // namespace eng::physics_detail

namespace eng {

struct PhysicsWorld::Impl {
  explicit Impl(Scene& s);
  ~Impl();

  // Registration and placement (see PhysicsWorld.cpp).
  physics_detail::ColliderEntry& entryOf(Collider& c);
  physics_detail::BodyEntry& entryOf(RigidBody& b);
  void refreshCollider(Collider& c);
  void refreshBody(RigidBody& b);
  void reconfigureBody(RigidBody& b);
  void releaseCollider(Collider& c);
  void releaseBody(RigidBody& b);

  // Steps.
  void step();
  void applyGravity(physics_detail::BodyEntry& be);
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
               RayHit& hit) const;

  Scene& scene;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;

  float fixedStep = 0.02f;
  Vec3 gravity{0.f, -9.81f, 0.f};
  double accumulator = 0.0;
  std::uint64_t steps = 0;
  std::uint32_t nextId = 1;

  std::vector<physics_detail::BodyEntry*> bodies;          ///< in the world
  std::vector<physics_detail::ColliderEntry*> standalone;  ///< in the world
  std::vector<physics_detail::ColliderEntry*> triggers;    ///< attached triggers in the world
  std::vector<physics_detail::PairContact> current;
  std::vector<std::uint64_t> previousKeys;
  std::vector<std::uint64_t> currentKeys;
  std::vector<physics_detail::Begin> begins;

 private:
  using ColliderEntry = physics_detail::ColliderEntry;
  using BodyEntry = physics_detail::BodyEntry;
  void attach(ColliderEntry& e, ColliderEntry::Kind k, BodyEntry* b);
  void detach(ColliderEntry& e);
  void addOwnObject(ColliderEntry& e, const btTransform* pose);
  void removeOwnObject(ColliderEntry& e);
  void rebuildBody(BodyEntry& be);
  void configureBody(BodyEntry& be, bool entering);
  void addBodyToWorld(BodyEntry& be);
  void removeBodyFromWorld(BodyEntry& be);
  void adoptSubtree(GameObject& o);
  void syncBeforeStep();
  void writeBackAfterStep();
  void collectContacts();
  void deliver();
  BodyEntry* findBody(Collider& c);
  void addPoint(const btPersistentManifold& m, const btManifoldPoint& p);
  void carry(const btCollisionObject* o0, const btCollisionObject* o1);
};

}  // namespace eng
