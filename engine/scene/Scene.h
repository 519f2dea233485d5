#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/scene/Asset.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Input.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/SceneSystem.h"

namespace eng {

class Platform;
class Prefs;

/// Owns every GameObject of one game world, its clock, random source, routines, trace, input
/// state and engine systems. Everything runs on the main thread.
///
/// The order of one frame (Scene::frame):
///   1. clock: time += dt, frame count + 1
///   2. physics: fixed steps due, then contact and trigger beginnings delivered
///   3. input: pointer sampled
///   4. start() of components due, then update() of every active component, in creation order
///   5. routines whose wait is over resumed, in start order
///   6. late systems (audio), render
///   7. objects whose destroy time has come are destroyed
class Scene {
 public:
  explicit Scene(std::uint64_t seed = 1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// Creates an empty active object under `parent` (a root when nullptr).
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  /// Copies `original` with its cloneable components and its children under `parent`, keeping
  /// its world pose. In a running scene the copies are awoken (and enabled) at once.
  GameObject& clone(GameObject& original, GameObject* parent = nullptr);
  /// Destroys `obj` (and its children) at the end of the first frame at which `delay` seconds
  /// have passed; 0 means the end of the current frame. A second request keeps the earlier one.
  void destroy(GameObject& obj, float delay = 0.f);

  /// The live object with this id, or nullptr for a stale id.
  GameObject* get(ObjectId id) const;
  bool alive(ObjectId id) const { return get(id) != nullptr; }
  /// Finds an object by path: "/A/B/C" (from the roots) or "A/B/C"; nullptr if none. When
  /// siblings share a name, the first one is taken.
  GameObject* find(std::string_view path) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  std::size_t objectCount() const { return objectCount_; }

  /// Runs awake() of every component (inactive objects included) in creation order, then
  /// onEnable() of the active ones. Call once, after building or loading; objects and components
  /// added later are awoken when added.
  void awake();
  bool awoken() const { return awoken_; }

  /// Runs one frame of `dt` seconds (see the order above).
  void frame(float dt);
  /// Delivers the app's pause (true) or resume (false) to every active component.
  void applicationPause(bool paused);

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Random& random() { return random_; }
  Trace& trace() { return trace_; }
  const Trace& trace() const { return trace_; }
  Input& input() { return input_; }
  RoutineScheduler& routines() { return routines_; }
  Assets& assets() { return assets_; }

  /// Platform services (prefs, URL opener, frame rate...); set by the app or a test.
  Platform* platform() const { return platform_; }
  void setPlatform(Platform* p) { platform_ = p; }

  /// Adds a system; the scene owns it. Systems run in the order added within each phase.
  template <class S>
  S& addSystem(std::unique_ptr<S> s) {
    S* raw = s.get();
    systems_.push_back(std::move(s));
    return *raw;
  }
  /// The system of type S, or nullptr.
  template <class S>
  S* findSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<S*>(s.get())) return t;
    return nullptr;
  }
  /// The system of type S, created (S(Scene&)) on first use.
  template <class S>
  S& system() {
    if (S* s = findSystem<S>()) return *s;
    return addSystem(std::make_unique<S>(*this));
  }

  /// Every component in creation order (destroyed ones removed at the end of the frame).
  const std::vector<Component*>& components() const { return components_; }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  void addRoot(GameObject& o);
  void removeRoot(GameObject& o);
  void registerComponent(Component& c);
  void componentEnabledChanged(Component& c);
  void destroyNow(GameObject& o);
  void runPendingStarts();
  GameObject& cloneInto(GameObject& original, GameObject* parent);

  Clock clock_;
  Random random_;
  Trace trace_;
  Input input_;
  RoutineScheduler routines_;
  Assets assets_;
  Platform* platform_ = nullptr;

  struct Slot {
    std::unique_ptr<GameObject> obj;
    std::uint32_t generation = 1;
    bool free = false;  ///< on freeSlots_; guards against a slot freed twice
  };
  /// A slot for a new object: the last freed one, else a new one at the end. Its generation is
  /// the one the new object's id carries.
  std::uint32_t allocSlot();
  /// Empties slot `index`, bumps its generation (stale ids then find nothing) and makes it the
  /// next to be reused. The slot must be in use.
  void freeSlot(std::uint32_t index);
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::size_t objectCount_ = 0;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;
  /// The components the frame walks for update(), in creation order: every component until
  /// its first update() shows it has none.
  std::vector<Component*> updaters_;
  bool updatersDirty_ = false;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> pendingStartSwap_;
  struct PendingDestroy {
    ObjectId id;
    double requested;
    float delay;
  };
  std::vector<PendingDestroy> pendingDestroy_;
  bool componentsDirty_ = false;
  std::vector<std::unique_ptr<SceneSystem>> systems_;
  // Destroyed clones kept for the next clone of the same original, so steady play (one-shot
  // sounds) allocates nothing. Only childless clones of cloneable components are kept.
  struct Recycled {
    ObjectId original;
    std::unique_ptr<GameObject> obj;
  };
  std::vector<Recycled> recycled_;
  std::vector<GameObject*> doomed_;
  bool recycle(GameObject& o, std::unique_ptr<GameObject>& owner);
  GameObject* reuse(GameObject& original, GameObject* parent);
  bool awoken_ = false;
  bool inFrame_ = false;
};

template <class T>
T* Weak<T>::get() const {
  if (!scene_ || !ptr_) return nullptr;
  GameObject* o = scene_->get(id_);
  if (!o || o->destroying()) return nullptr;
  return ptr_;
}

}  // namespace eng
