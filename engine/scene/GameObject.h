#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Weak.h"

namespace eng {

class Scene;

/// A thing in the scene: name, tag, layer, active flag, a Transform and components.
/// Owned by its Scene; create with Scene::createObject, remove with Scene::destroy.
class GameObject {
 public:
  GameObject(Scene& scene, std::string name, ObjectId id);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  /// Layer index 0..31 (used by ray-cast masks).
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates the object; onEnable/onDisable reach the components of the
  /// object and its children whose activeInHierarchy changes. Deactivation ends their routines.
  void setActive(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  ObjectId id() const { return id_; }
  bool destroying() const { return destroying_; }
  /// Absolute path from the scene root: "/Level1/Route/P3".
  std::string path() const;
  /// A weak reference to this object.
  Weak<GameObject> weak() { return Weak<GameObject>(scene_, id_, this); }
  template <class T>
  Weak<T> weak(T* part) {
    return Weak<T>(scene_, id_, part);
  }

  /// Takes ownership of a component. In a running scene it is awoken (and enabled) at once.
  Component& addComponent(std::unique_ptr<Component> c);
  template <class T, class... A>
  T& addComponent(A&&... args) {
    return static_cast<T&>(addComponent(std::make_unique<T>(std::forward<A>(args)...)));
  }
  /// First component of type T (or derived from it), or nullptr.
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  /// First T on this object or any descendant (depth first), or nullptr.
  template <class T>
  T* getComponentInChildren() const {
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject().getComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  void refreshActive();
  void deliverActive(bool parentActive);

  Scene* scene_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  ObjectId clonedFrom_;  // the original, for a clone's root (its memory may be recycled)
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace eng
