#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// An animation controller driven by named triggers. It keeps the last kHistory triggers fired,
/// in order, and the current state: the state named like the last trigger, if `states` lists
/// it.
class Animator : public ComponentT<Animator> {
 public:
  std::vector<std::string> states;  ///< authored state names
  std::string defaultState = "Idle";

  /// Triggers kept in firedTriggers(); older ones are dropped, so a long run keeps no growing
  /// history.
  static constexpr std::size_t kHistory = 16;

  /// The history's room is taken once, here (copies too): firing triggers never allocates.
  Animator() { fired_.reserve(kHistory); }
  Animator(const Animator& o)
      : ComponentT<Animator>(o),
        states(o.states),
        defaultState(o.defaultState),
        fired_(o.fired_),
        current_(o.current_) {
    fired_.reserve(kHistory);
  }

  void setTrigger(std::string_view name) {
    if (fired_.size() >= kHistory) {
      // Oldest out; the strings move, so a full history allocates nothing more.
      std::rotate(fired_.begin(), fired_.begin() + 1, fired_.end());
      fired_.back().assign(name);
    } else {
      fired_.emplace_back(name);
    }
    for (auto& s : states)
      if (s == name) current_ = s;
  }
  /// The last triggers fired (at most kHistory), oldest first.
  const std::vector<std::string>& firedTriggers() const { return fired_; }
  const std::string& currentState() const { return current_.empty() ? defaultState : current_; }
  void clearHistory() { fired_.clear(); }

  void describe(Describe& d) override {
    d.field("states", states);
    d.field("defaultState", defaultState);
  }

 private:
  std::vector<std::string> fired_;
  std::string current_;
};

}  // namespace eng
