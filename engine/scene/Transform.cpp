/*
 * Converts between local and world poses and keeps the node tree consistent. Setters change local
 * values and bump version_; worldMatrix() compares versions and parent stamps and recomputes only
 * what is out of date. World setters convert into the parent's space and then use the local
 * setters. setParent() also keeps the scene's root list in step, so a node is listed either there
 * or among its parent's children.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
// fmod keeps the sign, so -30 stays -30 and becomes 330, while 725 becomes 5.
float wrap360(float deg) {
  float r = std::fmod(deg, 360.f);
  if (r < 0.f) r += 360.f;
  // Adding 360 to a tiny negative such as -1e-6 rounds to exactly 360 in float, which lies outside
  // the range.
  if (r >= 360.f) r -= 360.f;
  // Snap tiny negatives produced by rounding.
  if (r > 359.99995f) r = 0.f;
  return r;
}
}  // namespace

Quat Transform::fromEuler(Vec3 d) {
  const Vec3 r = glm::radians(d);
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  // The rightmost factor acts first: roll, then pitch, then yaw. toEuler() relies on this same
  // order.
  return glm::normalize(qy * qx * qz);
}

// Several angle triples describe one rotation, so a round trip may change the numbers: (100, 0, 0)
// reads back as (80, 180, 180), and a pitch of -30 as 330.
Vec3 Transform::toEuler(Quat q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row]. For M = Ry*Rx*Rz:
  //   M(1,2) = -sin(x), M(0,2) = sin(y)cos(x), M(2,2) = cos(y)cos(x),
  //   M(1,0) = cos(x)sin(z), M(1,1) = cos(x)cos(z).
  const float m12 = m[2][1];
  float x, y, z;
  // Rounding can push the value slightly past 1, where asin would return NaN.
  const float sx = std::clamp(-m12, -1.f, 1.f);
  x = std::asin(sx);
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold roll into yaw.
    z = 0.f;
    // With pitch at +90 only yaw minus roll is determined, so (90, 50, 20) reads back as (90, 30,
    // 0).
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return Vec3(wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z)));
}

void Transform::setLocalPosition(Vec3 p) {
  localPos_ = p;
  ++version_;
}
void Transform::setLocalRotation(Quat q) {
  localRot_ = glm::normalize(q);
  ++version_;
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  ++version_;
}
Vec3 Transform::localEulerAngles() const {
  return toEuler(localRot_);
}
void Transform::setLocalEulerAngles(Vec3 d) {
  setLocalRotation(fromEuler(d));
}

const Mat4& Transform::worldMatrix() const {
  // The parent is refreshed first, because the test below compares against its stamp. A change
  // higher up thus travels down the recursion as changed stamps.
  const Mat4* parentWorld = parent_ ? &parent_->worldMatrix() : nullptr;
  if (cachedVersion_ == version_ && cachedParent_ == parent_ &&
      (!parent_ || cachedParentStamp_ == parent_->worldStamp_))
    return world_;
  const Mat4 m = glm::translate(Mat4(1.f), localPos_) * glm::mat4_cast(localRot_) *
                 glm::scale(Mat4(1.f), localScale_);
  world_ = parentWorld ? *parentWorld * m : m;
  // Built from the rotations alone, as the matrix also contains scale and could not be read back
  // as a plain rotation.
  worldRot_ = parent_ ? glm::normalize(parent_->worldRot_ * localRot_) : localRot_;
  cachedVersion_ = version_;
  cachedParent_ = parent_;
  cachedParentStamp_ = parent_ ? parent_->worldStamp_ : 0;
  ++worldStamp_;
  return world_;
}

Vec3 Transform::position() const {
  if (!parent_) return localPos_;
  return Vec3(parent_->worldMatrix() * Vec4(localPos_, 1.f));
}

void Transform::setPosition(Vec3 world) {
  if (!parent_) {
    setLocalPosition(world);
    return;
  }
  // Needs an invertible parent matrix, so no zero scale above this node.
  setLocalPosition(Vec3(glm::inverse(parent_->localToWorld()) * Vec4(world, 1.f)));
}

Quat Transform::rotation() const {
  if (!parent_) return localRot_;
  worldMatrix();  // brings the cached world rotation up to date with it
  return worldRot_;
}

void Transform::setRotation(Quat world) {
  if (!parent_) {
    setLocalRotation(world);
    return;
  }
  setLocalRotation(glm::inverse(parent_->rotation()) * world);
}

Vec3 Transform::eulerAngles() const {
  return toEuler(rotation());
}
void Transform::setEulerAngles(Vec3 d) {
  setRotation(fromEuler(d));
}

Vec3 Transform::forward() const {
  return glm::normalize(rotation() * Vec3(0, 0, 1));
}

void Transform::lookAt(Vec3 target, Vec3 up) {
  const Vec3 from = position();
  Vec3 dir = target - from;
  const float len = glm::length(dir);
  if (len < 1e-6f) return;
  dir /= len;
  Vec3 u = glm::normalize(up);
  // Within about 0.8 degrees of `up` the cross product below nearly vanishes, so another axis
  // stands in. Looking straight up uses +Z, which gives right = -X and up = +Z.
  if (std::fabs(glm::dot(dir, u)) > 0.9999f)
    u = std::fabs(dir.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
  // Build a basis with +Z = dir.
  const Vec3 right = glm::normalize(glm::cross(u, dir));
  const Vec3 realUp = glm::cross(dir, right);
  glm::mat3 basis(right, realUp, dir);  // columns: X, Y, Z axes
  setRotation(glm::quat_cast(basis));
}

// A node does not count as its own child, which is why setParent() tests for itself separately.
bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

bool Transform::setParent(Transform* np, bool keepWorld) {
  if (np == parent_) return true;
  if (np == this || (np && np->isChildOf(*this))) return false;
  // The world pose must be read before the parent changes, since it is computed through the old
  // one.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Mat4 oldWorld = localToWorld();
  Scene& scene = owner_->scene();
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  } else {
    scene.removeRoot(*owner_);
  }
  parent_ = np;
  if (np)
    np->children_.push_back(this);
  else
    scene.addRoot(*owner_);
  if (keepWorld) {
    // Keep the world scale as well as can be done with a local scale vector.
    Vec3 worldScale(glm::length(Vec3(oldWorld[0])), glm::length(Vec3(oldWorld[1])),
                    glm::length(Vec3(oldWorld[2])));
    Vec3 parentScale(1.f);
    if (np) {
      Mat4 pm = np->localToWorld();
      parentScale =
          Vec3(glm::length(Vec3(pm[0])), glm::length(Vec3(pm[1])), glm::length(Vec3(pm[2])));
    }
    // A world scale of 2 under a parent scale of 4 gives 0.5; the lower bound avoids dividing by
    // zero.
    localScale_ = worldScale / glm::max(parentScale, Vec3(1e-9f));
    setRotation(wr);
    setPosition(wp);
  }
  // Also needed without keepWorld: the local values are the same, but the world pose may differ,
  // and version() must show it.
  ++version_;
  owner_->refreshActive();
  return true;
}

}  // namespace eng
