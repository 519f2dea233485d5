/*
 * Keeps two maps, both filled by addRaw(): name to factory for create(), has() and names(), and
 * dynamic type to name for nameOf().
 */
#include "engine/scene/ComponentRegistry.h"

#include "engine/scene/Component.h"

namespace eng {

ComponentRegistry& ComponentRegistry::instance() {
  static ComponentRegistry r;
  return r;
}

void ComponentRegistry::addRaw(std::string name, std::type_index type,
                               std::function<std::unique_ptr<Component>()> make) {
  // The name is copied here first because the next line moves it away. Registering a name or type
  // again replaces its earlier entry in that map.
  byType_[type] = name;
  byName_[std::move(name)] = std::move(make);
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second();
}

bool ComponentRegistry::has(std::string_view name) const {
  return byName_.count(name) != 0;
}

const char* ComponentRegistry::nameOf(const Component& c) const {
  return nameOf(std::type_index(typeid(c)));
}

const char* ComponentRegistry::nameOf(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? "?" : it->second.c_str();
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, f] : byName_) out.push_back(n);
  return out;
}

}  // namespace eng
