#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace eng {

class Component;

/// Maps component type names (as written in scene files) to factories, and types back to names.
/// Types are registered explicitly at start-up (engine and game each have one function that
/// registers all of theirs).
class ComponentRegistry {
 public:
  static ComponentRegistry& instance();

  template <class T>
  void add(std::string name) {
    addRaw(std::move(name), std::type_index(typeid(T)), [] { return std::make_unique<T>(); });
  }
  /// A new default-constructed component of the named type, or nullptr if unknown.
  std::unique_ptr<Component> create(std::string_view name) const;
  bool has(std::string_view name) const;
  /// Registered name of the component's dynamic type, or "?".
  const char* nameOf(const Component& c) const;
  const char* nameOf(std::type_index t) const;
  std::vector<std::string> names() const;

 private:
  void addRaw(std::string name, std::type_index type,
              std::function<std::unique_ptr<Component>()> make);
  std::map<std::string, std::function<std::unique_ptr<Component>()>, std::less<>> byName_;
  std::map<std::type_index, std::string> byType_;
};

}  // namespace eng
