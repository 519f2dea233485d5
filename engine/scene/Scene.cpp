/*
 * Stores game objects in slots guarded by generations and carries their components from awake
 * through start and update to destruction. Components are also listed in flat vectors of raw
 * pointers, which frame() walks by index because callbacks may append to them or destruction may
 * blank entries. Enable and disable changes pass through componentEnabledChanged(), which queues
 * the first start(). Removal is requested with destroy() and carried out at the end of a frame by
 * destroyNow(), which may park a childless clone for clone() to rebuild later.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <typeinfo>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace eng {

Scene::Scene(std::uint64_t seed) : random_(seed), routines_(clock_) {
  slots_.reserve(256);
  components_.reserve(512);
  updaters_.reserve(512);
  pendingStart_.reserve(512);
  pendingStartSwap_.reserve(512);
  pendingDestroy_.reserve(64);
}

Scene::~Scene() {
  // Routines first (their frames may hold pointers into components), then objects (whose
  // components may still talk to systems), then the systems.
  routines_.clear();
  // Parked objects had their onDestroy() when they were destroyed, so they must not go through the
  // loop below a second time.
  recycled_.clear();  // already destroyed: their components only need freeing
  for (auto& s : slots_)
    if (s.obj) {
      // With the flag set, componentEnabledChanged() ignores this object, so an onDestroy() that
      // toggles a component triggers no callbacks. Teardown sends no onDisable().
      s.obj->destroying_ = true;
      for (auto& c : s.obj->components_) c->onDestroy();
      for (auto& sys : systems_) sys->onObjectDestroyed(*s.obj);
    }
  // A separate pass, so that each onDestroy() above can still reach the other objects.
  for (auto& s : slots_) s.obj.reset();
  systems_.clear();
}

// An id resolves only while its generation matches the slot's. If slot 5 held generation 2 and was
// freed, it now has generation 3, and the old id {5, 2} gives nullptr even after slot 5 is filled
// again.
GameObject* Scene::get(ObjectId id) const {
  if (id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  if (!s.obj || s.generation != id.generation) return nullptr;
  return s.obj.get();
}

// Takes the most recently freed slot first and keeps the generation that freeSlot() raised.
// Growing slots_ may move its elements, so take a Slot reference only after this call.
std::uint32_t Scene::allocSlot() {
  if (!freeSlots_.empty()) {
    const std::uint32_t index = freeSlots_.back();
    freeSlots_.pop_back();
    slots_[index].free = false;
    return index;
  }
  slots_.emplace_back();
  return static_cast<std::uint32_t>(slots_.size() - 1);
}

void Scene::freeSlot(std::uint32_t index) {
  assert(index < slots_.size() && "freeSlot: no such slot");
  Slot& slot = slots_[index];
  assert(!slot.free && "freeSlot: the slot is already free (an object destroyed twice?)");
  slot.obj = nullptr;
  slot.free = true;
  ++slot.generation;  // every id of the old object is stale from here on
  freeSlots_.push_back(index);
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  const std::uint32_t index = allocSlot();
  Slot& slot = slots_[index];
  slot.obj = std::make_unique<GameObject>(*this, std::move(name), ObjectId{index, slot.generation});
  GameObject& o = *slot.obj;
  ++objectCount_;
  if (parent) {
    // Linked directly rather than through setParent(): the new object has no components yet, so
    // its active state can simply be copied with no callbacks to deliver.
    o.transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o.transform_);
    o.activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(&o);
  }
  return o;
}

void Scene::addRoot(GameObject& o) {
  roots_.push_back(&o);
}
void Scene::removeRoot(GameObject& o) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), &o), roots_.end());
}

void Scene::registerComponent(Component& c) {
  components_.push_back(&c);
  if (c.updates_) updaters_.push_back(&c);
  // Before the scene has awoken the component is only listed, and awake() handles it later.
  // Afterwards it must catch up at once, with awake() ahead of onEnable().
  if (awoken_) {
    c.awoken_ = true;
    c.awake();
    componentEnabledChanged(c);
  }
}

// Brings the delivered state, enabledState_, in line with the wanted one: component enabled and
// object active in the hierarchy. Comparing the two gives one callback per change, however often
// this is called.
void Scene::componentEnabledChanged(Component& c) {
  if (!awoken_ || !c.awoken_ || !c.owner_ || c.owner_->destroying_) return;
  const bool want = c.enabled_ && c.owner_->activeInHierarchy_;
  if (want == c.enabledState_) return;
  // Stored before the callback, so a nested call from onEnable() or onDisable() compares against
  // the new state.
  c.enabledState_ = want;
  if (want) {
    // A component switched off and on again before its first start() can be queued twice;
    // runPendingStarts() skips the second entry through started_.
    if (!c.started_) pendingStart_.push_back(&c);
    c.onEnable();
  } else {
    c.onDisable();
  }
}

void Scene::awake() {
  if (awoken_) return;
  // Set before the loop, so components added by an awake() are awoken by registerComponent(); the
  // awoken_ test below then passes over them.
  awoken_ = true;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && !c->awoken_) {
      c->awoken_ = true;
      c->awake();
    }
  }
  // Runs after the first loop, so the components listed before it began have all had awake()
  // before any of them gets onEnable() here.
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (components_[i]) componentEnabledChanged(*components_[i]);
}

void Scene::runPendingStarts() {
  // start() may enable further components; their start() runs in the same pass.
  for (int pass = 0; pass < 16 && !pendingStart_.empty(); ++pass) {
    // Swapping lets start() append to pendingStart_ while this batch is walked. New entries form
    // the next round; whatever is left after 16 rounds waits for the next frame.
    pendingStartSwap_.swap(pendingStart_);
    pendingStart_.clear();
    for (std::size_t i = 0; i < pendingStartSwap_.size(); ++i) {
      Component* c = pendingStartSwap_[i];
      // A component disabled since it was queued is dropped here. It is queued again when
      // re-enabled, because started_ is still false.
      if (!c || c->started_ || !c->enabledState_) continue;
      c->started_ = true;
      c->start();
    }
    pendingStartSwap_.clear();
  }
}

void Scene::frame(float dt) {
  if (!awoken_) awake();
  // While set, destroyNow() leaves null holes in components_ and updaters_ instead of shifting
  // entries under a running loop.
  inFrame_ = true;
  // 1. Clock.
  clock_.advance(dt);
  trace_.stamp(clock_.time(), clock_.frameCount());
  // 2. Physics.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsPhase(*this, dt);
  // 3. Input.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->inputPhase(*this);
  // 4. Starts due, then updates in creation order.
  runPendingStarts();
  for (std::size_t i = 0; i < updaters_.size(); ++i) {
    Component* c = updaters_[i];
    // A component added during this loop is reached by it but not yet started, so its first
    // update() comes next frame.
    if (c && c->enabledState_ && c->started_) {
      c->update();
      if (!c->updates_) updatersDirty_ = true;
    }
  }
  // 5. Routines.
  routines_.resumeDue();
  // 6. Output.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->latePhase(*this);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->renderPhase(*this);
  // 7. Destruction due.
  if (!pendingDestroy_.empty()) {
    const double now = clock_.time();
    for (std::size_t i = 0; i < pendingDestroy_.size();) {
      // Copied and erased before destroyNow(), because an onDestroy() may call destroy() and grow
      // the vector.
      const PendingDestroy pd = pendingDestroy_[i];
      if (timeReached(now - pd.requested, static_cast<double>(pd.delay))) {
        pendingDestroy_.erase(pendingDestroy_.begin() + static_cast<std::ptrdiff_t>(i));
        // The object may already be gone, for example together with its parent; the stale id then
        // gives nullptr and the request is dropped.
        if (GameObject* o = get(pd.id)) destroyNow(*o);
      } else {
        ++i;
      }
    }
  }
  if (componentsDirty_) {
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                      components_.end());
    componentsDirty_ = false;
  }
  if (updatersDirty_) {
    updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(),
                                   [](const Component* c) { return !c || !c->updates_; }),
                    updaters_.end());
    updatersDirty_ = false;
  }
  inFrame_ = false;
}

void Scene::applicationPause(bool paused) {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->enabledState_) c->onApplicationPause(paused);
  }
}

void Scene::destroy(GameObject& obj, float delay) {
  // The first request wins: destroy(o, 2) followed by destroy(o, 0.5) still waits 2 seconds.
  for (const PendingDestroy& pd : pendingDestroy_)
    if (pd.id == obj.id()) return;
  pendingDestroy_.push_back({obj.id(), clock_.time(), delay});
}

void Scene::destroyNow(GameObject& root) {
  if (root.destroying_) return;
  // Collect the subtree, parents before children.
  std::vector<GameObject*>& doomed = doomed_;
  // doomed_ is a member reused between calls, so a nested destroyNow() would overwrite the list.
  // Callbacks should use destroy(), which only queues.
  doomed.clear();
  doomed.push_back(&root);
  for (std::size_t i = 0; i < doomed.size(); ++i)
    for (Transform* c : doomed[i]->transform_.children_) doomed.push_back(&c->gameObject());

  // Deactivate (onDisable, routines end) while everything still exists.
  for (GameObject* o : doomed) {
    for (auto& c : o->components_) {
      c->stopAllRoutines();
      if (c->enabledState_) {
        c->enabledState_ = false;
        c->onDisable();
      }
    }
  }
  // Set only after the whole subtree has had onDisable(). From here on componentEnabledChanged()
  // ignores these objects.
  for (GameObject* o : doomed) o->destroying_ = true;
  for (GameObject* o : doomed) {
    for (auto& c : o->components_) c->onDestroy();
    for (auto& s : systems_) s->onObjectDestroyed(*o);
  }
  // Detach the subtree's root.
  if (Transform* p = root.transform_.parent_) {
    // Only the root needs unlinking, since its descendants go with it.
    auto& ch = p->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), &root.transform_), ch.end());
  } else {
    removeRoot(root);
  }
  for (GameObject* o : doomed) {
    for (auto& c : o->components_) {
      Component* raw = c.get();
      for (auto& p : components_)
        if (p == raw) p = nullptr;
      for (auto& p : updaters_)
        if (p == raw) {
          p = nullptr;
          updatersDirty_ = true;
        }
      for (auto& p : pendingStart_)
        if (p == raw) p = nullptr;
    }
  }
  componentsDirty_ = true;
  if (!inFrame_) {
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                      components_.end());
    componentsDirty_ = false;
    updaters_.erase(std::remove(updaters_.begin(), updaters_.end(), nullptr), updaters_.end());
    updatersDirty_ = false;
  }
  // The list has parents before children, so walking it backwards frees children first.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    const ObjectId id = (*it)->id_;
    Slot& slot = slots_[id.index];
    // On success recycle() has moved the object out of the slot. The slot is freed either way, so
    // ids of a parked object are stale too.
    if (!recycle(**it, slot.obj)) slot.obj.reset();
    freeSlot(id.index);
    --objectCount_;
  }
}

// Parks a destroyed clone for reuse() and takes ownership only when it returns true. The original
// must still exist and have the same component types in the same order, because reuse() pairs them
// by index.
bool Scene::recycle(GameObject& o, std::unique_ptr<GameObject>& owner) {
  constexpr std::size_t kMaxRecycled = 64;
  // The default index marks an object that is not the root of a clone.
  if (o.clonedFrom_.index == ObjectId{}.index || !o.transform_.children_.empty()) return false;
  GameObject* original = get(o.clonedFrom_);
  if (!original || original->components_.size() != o.components_.size()) return false;
  if (recycled_.size() >= kMaxRecycled) return false;
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    const Component& mine = *o.components_[i];
    const Component& theirs = *original->components_[i];
    if (typeid(mine) != typeid(theirs)) return false;
  }
  recycled_.push_back({o.clonedFrom_, std::move(owner)});
  return true;
}

GameObject* Scene::reuse(GameObject& original, GameObject* parent) {
  if (!original.transform_.children_.empty()) return nullptr;
  for (std::size_t i = recycled_.size(); i-- > 0;) {
    if (!(recycled_[i].original == original.id_)) continue;
    std::unique_ptr<GameObject> obj = std::move(recycled_[i].obj);
    recycled_.erase(recycled_.begin() + static_cast<std::ptrdiff_t>(i));
    GameObject& o = *obj;
    // Every component must come back as a copy of the original's, or the memory is dropped.
    for (std::size_t k = 0; k < o.components_.size(); ++k) {
      // Returning here also frees the parked object, and clone() falls back to a fresh copy.
      if (!o.components_[k]->reconstructFrom(*original.components_[k])) return nullptr;
      // The component was rebuilt at the same address, so launder is needed to get a pointer to
      // the new object.
      Component* c = std::launder(o.components_[k].get());
      c->owner_ = &o;
    }
    const std::uint32_t index = allocSlot();
    Slot& slot = slots_[index];
    // A new id, so weak references to the object's previous life stay empty.
    o.id_ = ObjectId{index, slot.generation};
    slot.obj = std::move(obj);
    ++objectCount_;
    o.name_ = original.name_;
    o.tag_ = original.tag_;
    o.layer_ = original.layer_;
    o.destroying_ = false;
    o.activeSelf_ = original.activeSelf_;
    o.activeInHierarchy_ = original.activeSelf_;
    o.clonedFrom_ = original.id_;
    o.transform_.parent_ = nullptr;
    o.transform_.localPos_ = original.transform_.position();
    o.transform_.localRot_ = original.transform_.rotation();
    o.transform_.localScale_ = original.transform_.localScale_;
    ++o.transform_.version_;
    roots_.push_back(&o);
    // Parented before the components are registered, so in a running scene awake() and onEnable()
    // already see the final parent.
    if (parent) o.transform_.setParent(&parent->transform_, true);
    for (auto& c : o.components_) registerComponent(*c);
    return &o;
  }
  return nullptr;
}

GameObject& Scene::cloneInto(GameObject& original, GameObject* parent) {
  GameObject& copy = createObject(original.name_, parent);
  copy.tag_ = original.tag_;
  copy.layer_ = original.layer_;
  copy.activeSelf_ = original.activeSelf_;
  copy.activeInHierarchy_ = original.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
  copy.transform_.localPos_ = original.transform_.localPos_;
  copy.transform_.localRot_ = original.transform_.localRot_;
  copy.transform_.localScale_ = original.transform_.localScale_;
  ++copy.transform_.version_;
  // A component whose clone() gives null is left out; the copy then has fewer components than the
  // original, and recycle() will refuse it.
  for (auto& c : original.components_)
    if (auto dup = c->clone()) copy.addComponent(std::move(dup));
  for (Transform* ch : original.transform_.children_) cloneInto(ch->gameObject(), &copy);
  return copy;
}

GameObject& Scene::clone(GameObject& original, GameObject* parent) {
  if (GameObject* again = reuse(original, parent)) return *again;
  // Built as a root at the original's world pose, then parented keeping that pose.
  GameObject& copy = cloneInto(original, nullptr);
  // Only the root of the copy is marked, so the children of a clone are not recycled.
  copy.clonedFrom_ = original.id_;
  // With an original at local (1,0,0) under an unrotated, unscaled parent at (10,0,0), the copy is
  // placed at (11,0,0), and setParent() then keeps that world pose.
  copy.transform_.localPos_ = original.transform_.position();
  copy.transform_.localRot_ = original.transform_.rotation();
  ++copy.transform_.version_;
  if (parent) copy.transform_.setParent(&parent->transform_, true);
  return copy;
}

// Walks one name per level, with the leading slash optional: "/Level1/Route" looks for Level1
// among the roots, then Route among its children. The first match by name is taken without
// backtracking, so a later sibling of the same name is not searched. Inactive objects are found
// too.
GameObject* Scene::find(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  const std::vector<Transform*>* level = nullptr;
  GameObject* cur = nullptr;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    GameObject* next = nullptr;
    if (!cur) {
      for (GameObject* r : roots_)
        if (r->name_ == part) {
          next = r;
          break;
        }
    } else {
      level = &cur->transform_.children_;
      for (Transform* t : *level)
        if (t->gameObject().name_ == part) {
          next = &t->gameObject();
          break;
        }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return cur;
}

}  // namespace eng
