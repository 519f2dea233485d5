#pragma once
#include "engine/scene/ObjectId.h"

namespace eng {

class Scene;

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
