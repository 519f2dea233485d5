#pragma once
#include <memory>
#include <new>
#include <string_view>
#include <typeinfo>

#include "engine/scene/Routine.h"

namespace eng {

class Collider;
class Describe;
class GameObject;
class Random;
class Scene;
class Transform;
struct Collision;

/// Base of every behaviour attached to a GameObject.
///
/// Lifecycle, called by the scene on the main thread:
/// - awake(): once, when the component is created (for a loaded scene: after every object and
///   field of the file exists), also on inactive objects.
/// - onEnable() / onDisable(): whenever the component becomes active and enabled, or stops being
///   so (object or ancestor activated or deactivated, component enabled or disabled).
/// - start(): once, just before the component's first update, when it is first active.
/// - update(): every frame while active and enabled, in creation order.
/// - onCollisionEnter() / onTriggerEnter(): the beginning of a contact or overlap, after the
///   physics step, for the components of both objects.
/// - onApplicationPause(bool): the app was paused (true) or resumed (false).
/// - onDestroy(): the object is being destroyed.
/// Deactivating the object (or an ancestor) ends every routine of its components.
class Component {
 public:
  Component() = default;
  /// Copies authored values only; the copy belongs to no object and runs nothing yet.
  Component(const Component& o) : enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  /// Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// Registered type name ("CarManager"), or "?" for an unregistered type.
  const char* typeName() const;

  /// Lists authored fields and bindable methods (see Describe).
  virtual void describe(Describe&) {}
  /// A copy of this component's authored values, for cloning objects; nullptr if the type
  /// cannot be cloned. Derive from ComponentT<T> to get this for free.
  virtual std::unique_ptr<Component> clone() const { return nullptr; }
  /// Turns this (dead, recycled) component back into a copy of `original`, as clone() would
  /// make it, in place; false if the type cannot do that (the scene then makes a new one).
  virtual bool reconstructFrom(const Component& /*original*/) { return false; }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  /// Every frame while active and enabled. A component that does not override it is dropped
  /// from the scene's frame walk after the first call (the walk visits only components that
  /// update).
  virtual void update() { updates_ = false; }
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onDestroy() {}

  // Routines (see Routine.h). Starting one on an inactive object does nothing.
  /// Starts an unnamed routine (it can only be ended by stopAllRoutines or deactivation).
  void startRoutine(Routine r);
  /// Starts a routine under a name, so stopRoutine(name) can end it.
  void startRoutine(std::string_view name, Routine r);
  /// Ends every routine of this component started under `name`; none running is fine.
  void stopRoutine(std::string_view name);
  void stopAllRoutines();
  /// Number of this component's routines still running.
  int routineCount() const { return routineCount_; }

 protected:
  float deltaTime() const;
  double time() const;
  Random& random() const;

 private:
  friend class GameObject;
  friend class Scene;
  friend class RoutineScheduler;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledState_ = false;  // last onEnable/onDisable delivered
  bool updates_ = true;        // false once the base update() ran: nothing to do per frame
  int routineCount_ = 0;
};

/// CRTP helper giving a component copy-based cloning.
template <class T>
class ComponentT : public Component {
 public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
  bool reconstructFrom(const Component& original) override {
    // Only the exact type: a further subclass would be sliced.
    if (typeid(*this) != typeid(T) || typeid(original) != typeid(T)) return false;
    T* self = static_cast<T*>(this);
    const T& src = static_cast<const T&>(original);
    self->~T();
    ::new (static_cast<void*>(self)) T(src);
    return true;
  }
};

}  // namespace eng
