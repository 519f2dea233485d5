#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

/// Base of shared, named data a scene refers to (sound clips, meshes, materials...). Each kind
/// declares `static constexpr const char* kAssetKind`.
class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& assetName() const { return name_; }

 private:
  friend class Assets;
  std::string name_;
};

/// The scene's assets, by kind and name. Assets live as long as the scene.
class Assets {
 public:
  template <class T>
  T* add(std::string name, std::unique_ptr<T> a) {
    T* raw = a.get();
    a->name_ = name;
    map_[key(T::kAssetKind, name)] = std::move(a);
    return raw;
  }
  template <class T>
  T* find(std::string_view name) const {
    return dynamic_cast<T*>(findRaw(T::kAssetKind, name));
  }
  Asset* findRaw(std::string_view kind, std::string_view name) const {
    auto it = map_.find(key(kind, name));
    return it == map_.end() ? nullptr : it->second.get();
  }
  std::size_t size() const { return map_.size(); }
  /// Calls f(T&) for every asset of kind T, in name order.
  template <class T, class F>
  void forEach(F&& f) const {
    for (auto& [k, a] : map_)
      if (auto* t = dynamic_cast<T*>(a.get())) f(*t);
  }

 private:
  static std::string key(std::string_view kind, std::string_view name) {
    std::string k(kind);
    k += ':';
    k += name;
    return k;
  }
  std::map<std::string, std::unique_ptr<Asset>, std::less<>> map_;
};

}  // namespace eng
