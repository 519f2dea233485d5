#pragma once
// Reflection: every component lists its authored fields and bindable methods in one function,
//
//   void CarManager::describe(eng::Describe& d) {
//     d.field("root", root);
//     d.field("CarMoveingTime", CarMoveingTime);
//     d.method("ShootCar", &CarManager::ShootCar);
//   }
//
// and every consumer (scene loader, trace, inspector, tests) is a Describe visitor.
#include <concepts>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/EventHook.h"
#include "engine/core/Math.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {

/// Names of an enum's values, in value order from 0. Specialise with a function
///   std::span<const std::string_view> enumNames(MyEnum);
/// found by argument-dependent lookup.
template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires(E e) {
  { enumNames(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

/// What a reference field points at.
enum class RefKind { Object, Node, Component };

/// Type-erased access to one reference field (a GameObject*, Transform* or component pointer).
struct RefSlot {
  RefKind kind;
  std::type_index type;  ///< referenced type
  void* slot;            ///< address of the pointer field
  /// Points the field at `target` (or at its component of the field's type). False when the
  /// target has no such component.
  bool (*assign)(void* slot, GameObject& target);
  /// Number of components of the field's type on `target` (to detect ambiguity).
  int (*countOn)(GameObject& target);
  /// The object the field currently points at, or nullptr.
  GameObject* (*current)(void* slot);
};

/// Type-erased access to a list of references (std::vector<T*>).
struct RefListSlot {
  RefKind kind;
  std::type_index type;
  void* list;
  void (*clear)(void* list);
  bool (*push)(void* list, GameObject& target);
  int (*countOn)(GameObject& target);
  std::size_t (*size)(void* list);
  GameObject* (*at)(void* list, std::size_t i);
};

/// Type-erased access to an asset pointer (T* with T derived from Asset), or a list of them.
struct AssetSlot {
  const char* kind;  ///< T::kAssetKind
  void* slot;
  bool list;
  bool (*assign)(void* slot, Asset* a);  ///< false when the asset is of another type
  void (*clear)(void* slot);
};

/// Type-erased access to a list of plain records (std::vector<S> where S has describe()).
struct RecordListSlot {
  void* list;
  std::size_t (*size)(void* list);
  void (*resize)(void* list, std::size_t n);
  void (*describeAt)(void* list, std::size_t i, class Describe& d);
};

class Describe {
 public:
  virtual ~Describe() = default;

  /// The component being described (set by the visitor before calling describe()).
  Component* self() const { return self_; }
  void setSelf(Component* c) { self_ = c; }

  // Plain values.
  virtual void field(std::string_view name, bool& v) = 0;
  virtual void field(std::string_view name, int& v) = 0;
  virtual void field(std::string_view name, float& v) = 0;
  virtual void field(std::string_view name, std::string& v) = 0;
  virtual void field(std::string_view name, Vec2& v) = 0;
  virtual void field(std::string_view name, Vec3& v) = 0;
  /// A colour (r, g, b, a).
  virtual void field(std::string_view name, Color& v) = 0;
  virtual void field(std::string_view name, Curve& v) = 0;
  virtual void field(std::string_view name, EventHook& v) = 0;
  virtual void field(std::string_view name, std::vector<std::string>& v) = 0;
  virtual void field(std::string_view name, std::vector<Vec3>& v) = 0;
  /// An enum stored as its integer value; `names` lists the values from 0.
  virtual void enumField(std::string_view name, int& v,
                         std::span<const std::string_view> names) = 0;
  virtual void refField(std::string_view name, const RefSlot& s) = 0;
  virtual void refListField(std::string_view name, const RefListSlot& s) = 0;
  virtual void assetField(std::string_view name, const AssetSlot& s) = 0;
  virtual void recordListField(std::string_view name, const RecordListSlot& s) = 0;
  /// A bindable method without arguments; `call` runs it on self().
  virtual void methodEntry(std::string_view name, const std::function<void()>& call) = 0;

  // Typed front ends.
  template <DescribedEnum E>
  void field(std::string_view name, E& e) {
    int v = static_cast<int>(e);
    enumField(name, v, enumNames(e));
    e = static_cast<E>(v);
  }
  template <class T>
  requires(std::is_same_v<T, GameObject> || std::is_same_v<T, Transform> ||
           std::is_base_of_v<Component, T>) void field(std::string_view name, T*& ref) {
    refField(name, RefSlot{kindOf<T>(), std::type_index(typeid(T)), &ref, &assignRef<T>,
                           &countOn<T>, &currentRef<T>});
  }
  template <class T>
  requires(std::is_same_v<T, GameObject> || std::is_same_v<T, Transform> ||
           std::is_base_of_v<Component, T>) void field(std::string_view name,
                                                       std::vector<T*>& list) {
    refListField(name, RefListSlot{kindOf<T>(), std::type_index(typeid(T)), &list, &clearList<T>,
                                   &pushRef<T>, &countOn<T>, &listSize<T>, &listAt<T>});
  }
  template <class T>
  requires std::is_base_of_v<Asset, T>
  void field(std::string_view name, T*& a) {
    assetField(name, AssetSlot{T::kAssetKind, &a, false, &assignAsset<T>,
                               [](void* s) { *static_cast<T**>(s) = nullptr; }});
  }
  template <class T>
  requires std::is_base_of_v<Asset, T>
  void field(std::string_view name, std::vector<T*>& a) {
    assetField(name, AssetSlot{T::kAssetKind, &a, true, &pushAsset<T>,
                               [](void* s) { static_cast<std::vector<T*>*>(s)->clear(); }});
  }
  template <class S>
  requires requires(S s, Describe& d) { s.describe(d); }
  void field(std::string_view name, std::vector<S>& list) {
    recordListField(
        name,
        RecordListSlot{&list, [](void* l) { return static_cast<std::vector<S>*>(l)->size(); },
                       [](void* l, std::size_t n) { static_cast<std::vector<S>*>(l)->resize(n); },
                       [](void* l, std::size_t i, Describe& d) {
                         (*static_cast<std::vector<S>*>(l))[i].describe(d);
                       }});
  }
  /// A bindable method of the component being described.
  template <class C>
  void method(std::string_view name, void (C::*m)()) {
    C* c = dynamic_cast<C*>(self_);
    if (!c) return;
    methodEntry(name, [c, m] { (c->*m)(); });
  }

 private:
  template <class T>
  static constexpr RefKind kindOf() {
    if constexpr (std::is_same_v<T, GameObject>)
      return RefKind::Object;
    else if constexpr (std::is_same_v<T, Transform>)
      return RefKind::Node;
    else
      return RefKind::Component;
  }
  template <class T>
  static T* resolve(GameObject& o) {
    if constexpr (std::is_same_v<T, GameObject>)
      return &o;
    else if constexpr (std::is_same_v<T, Transform>)
      return &o.transform();
    else
      return o.getComponent<T>();
  }
  template <class T>
  static int countOn(GameObject& o) {
    if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Transform>)
      return 1;
    else {
      int n = 0;
      for (auto& c : o.components())
        if (dynamic_cast<T*>(c.get())) ++n;
      return n;
    }
  }
  template <class T>
  static bool assignRef(void* slot, GameObject& o) {
    T* t = resolve<T>(o);
    if (!t) return false;
    *static_cast<T**>(slot) = t;
    return true;
  }
  template <class T>
  static GameObject* currentRef(void* slot) {
    T* t = *static_cast<T**>(slot);
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>)
      return t;
    else
      return &t->gameObject();
  }
  template <class T>
  static void clearList(void* l) {
    static_cast<std::vector<T*>*>(l)->clear();
  }
  template <class T>
  static bool pushRef(void* l, GameObject& o) {
    T* t = resolve<T>(o);
    if (!t) return false;
    static_cast<std::vector<T*>*>(l)->push_back(t);
    return true;
  }
  template <class T>
  static std::size_t listSize(void* l) {
    return static_cast<std::vector<T*>*>(l)->size();
  }
  template <class T>
  static GameObject* listAt(void* l, std::size_t i) {
    T* t = (*static_cast<std::vector<T*>*>(l))[i];
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>)
      return t;
    else
      return &t->gameObject();
  }
  template <class T>
  static bool assignAsset(void* slot, Asset* a) {
    T* t = dynamic_cast<T*>(a);
    if (!t) return false;
    *static_cast<T**>(slot) = t;
    return true;
  }
  template <class T>
  static bool pushAsset(void* slot, Asset* a) {
    T* t = dynamic_cast<T*>(a);
    if (!t) return false;
    static_cast<std::vector<T*>*>(slot)->push_back(t);
    return true;
  }

  Component* self_ = nullptr;
};

/// A visitor that ignores everything; derive and override what you need.
class DescribeAdapter : public Describe {
 public:
  void field(std::string_view, bool&) override {}
  void field(std::string_view, int&) override {}
  void field(std::string_view, float&) override {}
  void field(std::string_view, std::string&) override {}
  void field(std::string_view, Vec2&) override {}
  void field(std::string_view, Vec3&) override {}
  void field(std::string_view, Color&) override {}
  void field(std::string_view, Curve&) override {}
  void field(std::string_view, EventHook&) override {}
  void field(std::string_view, std::vector<std::string>&) override {}
  void field(std::string_view, std::vector<Vec3>&) override {}
  void enumField(std::string_view, int&, std::span<const std::string_view>) override {}
  void refField(std::string_view, const RefSlot&) override {}
  void refListField(std::string_view, const RefListSlot&) override {}
  void assetField(std::string_view, const AssetSlot&) override {}
  void recordListField(std::string_view, const RecordListSlot&) override {}
  void methodEntry(std::string_view, const std::function<void()>&) override {}
  using Describe::field;
};

/// Finds a bindable method by name on a component; an empty function if it has none.
std::function<void()> findMethod(Component& c, std::string_view name);

}  // namespace eng
