#pragma once
#include <cstdint>

namespace eng {

class Scene;

/// Identifies a GameObject slot of a scene with a generation, so that a stale id (its object
/// destroyed, the slot reused) is detected instead of dereferenced.
struct ObjectId {
  std::uint32_t index = 0xFFFFFFFFu;
  std::uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
};

/// A weak reference to something owned by a GameObject (the object itself, its Transform or one
/// of its components). get() returns nullptr once the object has been destroyed; check it on
/// every use.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(Scene* scene, ObjectId id, T* ptr) : scene_(scene), id_(id), ptr_(ptr) {}
  T* get() const;
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = Weak(); }

 private:
  Scene* scene_ = nullptr;
  ObjectId id_;
  T* ptr_ = nullptr;
};

}  // namespace eng
