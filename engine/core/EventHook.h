#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

/// An ordered list of callbacks bound when the scene is authored (or by code). invoke() calls
/// them in binding order. A callback may add to or clear the hook while it runs: callbacks added
/// during an invoke run from the next invoke on.
class EventHook {
 public:
  struct Binding {
    std::string label;  ///< "target path:Component.method", for messages and the inspector
    std::function<void()> call;
  };

  void add(std::function<void()> call, std::string label = {}) {
    bindings_.push_back({std::move(label), std::move(call)});
  }
  void clear() { bindings_.clear(); }
  std::size_t size() const { return bindings_.size(); }
  bool empty() const { return bindings_.empty(); }
  const std::vector<Binding>& bindings() const { return bindings_; }

  void invoke() const {
    const std::size_t n = bindings_.size();
    for (std::size_t i = 0; i < n && i < bindings_.size(); ++i)
      if (bindings_[i].call) bindings_[i].call();
  }

 private:
  std::vector<Binding> bindings_;
};

}  // namespace eng
