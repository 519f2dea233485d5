/*
 * Builds an object's path, attaches components and passes active-state changes down the hierarchy.
 * setActive() stores the object's own flag, refreshActive() reads the parent's effective state,
 * and deliverActive() combines the two and recurses into the children.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"

namespace eng {

GameObject::GameObject(Scene& scene, std::string name, ObjectId id)
    : scene_(&scene), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

std::string GameObject::path() const {
  std::string p;
  std::vector<const GameObject*> chain;
  for (const Transform* t = &transform_; t; t = t->parent()) chain.push_back(&t->gameObject());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    p += '/';
    p += (*it)->name_;
  }
  return p;
}

Component& GameObject::addComponent(std::unique_ptr<Component> c) {
  Component& ref = *c;
  // The owner is set before registration because a running scene awakens the component at once,
  // and its callbacks may use gameObject().
  ref.owner_ = this;
  components_.push_back(std::move(c));
  scene_->registerComponent(ref);
  return ref;
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  refreshActive();
}

void GameObject::refreshActive() {
  const Transform* p = transform_.parent();
  deliverActive(p ? p->gameObject().activeInHierarchy_ : true);
}

void GameObject::deliverActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // An unchanged effective state ends the walk: under an inactive parent, setActive(true) stores
  // the flag but notifies no component or child.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (scene_->awoken_) {
    // Index loops: a callback may add components or children.
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (!now) c->stopAllRoutines();
      scene_->componentEnabledChanged(*c);
    }
  }
  for (std::size_t i = 0; i < transform_.children_.size(); ++i)
    transform_.children_[i]->gameObject().deliverActive(activeInHierarchy_);
}

}  // namespace eng
