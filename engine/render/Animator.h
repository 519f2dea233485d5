#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// An animation controller driven by named triggers. It keeps the triggers fired, in order, and
/// the current state: the state named like the last trigger, if `states` lists it.
class Animator : public ComponentT<Animator> {
 public:
  std::vector<std::string> states;  ///< authored state names
  std::string defaultState = "Idle";

  void setTrigger(std::string_view name) {
    fired_.emplace_back(name);
    for (auto& s : states)
      if (s == name) current_ = s;
  }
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
