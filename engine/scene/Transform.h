#pragma once
// Scene node: place, orientation and size of a GameObject, relative to its parent.
//
// Axes: right-handed, Y up, +Z forward. A yaw (Euler y) of +90 degrees turns +Z (forward)
// onto +X.
// Euler angles (degrees) are applied roll (Z) first, then pitch (X), then yaw (Y):
//   rotation = Ry(y) * Rx(x) * Rz(z).
// Reading Euler angles gives each angle in [0, 360); pitch is taken from the range
// [-90, 90] (reported as [0, 90] or [270, 360)).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Local values, relative to the parent (world values when there is no parent).
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRot_; }
  void setLocalRotation(Quat q);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(Vec3 degrees);

  // World values.
  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 eulerAngles() const;
  void setEulerAngles(Vec3 degrees);
  /// Local-to-world matrix (translation * rotation * scale, up the parent chain). Kept until
  /// this node or an ancestor changes, so asking again costs a walk up the chain, no product.
  Mat4 localToWorld() const { return worldMatrix(); }
  /// The same matrix by reference; valid until the next change of this node or an ancestor.
  const Mat4& worldMatrix() const;

  /// World direction of local +Z.
  Vec3 forward() const;

  /// Turns the node so that its +Z points at `worldTarget`, with +Y as close to `up` as
  /// possible. A target at the node's own position leaves the rotation unchanged.
  void lookAt(Vec3 worldTarget, Vec3 up = Vec3(0, 1, 0));

  Transform* parent() const { return parent_; }
  /// Re-parents the node; nullptr makes it a root. With keepWorld the world pose is kept,
  /// otherwise the local values are kept. Refuses (returns false) to make a cycle.
  bool setParent(Transform* newParent, bool keepWorld = true);
  std::size_t childCount() const { return children_.size(); }
  Transform* child(std::size_t i) const { return children_[i]; }
  const std::vector<Transform*>& children() const { return children_; }
  bool isChildOf(const Transform& ancestor) const;

  /// Bumped on every change of this node's local values; used by systems that mirror poses.
  std::uint32_t version() const { return version_; }

  // Conversions between Euler angles (degrees) and rotations, in the convention above.
  static Quat fromEuler(Vec3 degrees);
  static Vec3 toEuler(Quat q);

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPos_{0.f};
  Quat localRot_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
  std::uint32_t version_ = 0;
  // The cached world matrix and what it was computed from: this node's version, its parent and
  // the parent's stamp. The stamp grows whenever the matrix is recomputed, so a child compares
  // it to see whether its parent's matrix is still the one it used.
  mutable Mat4 world_{1.f};
  mutable Quat worldRot_{1.f, 0.f, 0.f, 0.f};
  mutable std::uint32_t worldStamp_ = 0;
  mutable std::uint32_t cachedVersion_ = ~0u;
  mutable std::uint32_t cachedParentStamp_ = 0;
  mutable const Transform* cachedParent_ = nullptr;
};

}  // namespace eng
