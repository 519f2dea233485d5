#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/scene/Routine.h"

namespace eng {

class Clock;
class Component;

/// Runs the routines of one scene. Owned by the Scene; components use it through
/// Component::startRoutine and friends.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) { entries_.reserve(1024); }
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Registers the routine for `owner` and runs its first step at once.
  void start(Component& owner, std::uint64_t nameHash, Routine r);
  void stop(Component& owner, std::uint64_t nameHash);
  void stopAll(Component& owner);
  /// Resumes, in start order, every routine whose wait is over. Called once per frame.
  void resumeDue();
  /// Destroys every routine without resuming it (scene teardown).
  void clear();
  /// Routines alive (running or waiting).
  std::size_t live() const { return live_; }
  /// Routines resumed during the last resumeDue().
  std::size_t resumedLastFrame() const { return resumedLastFrame_; }

  static std::uint64_t hashName(std::string_view name);
  static constexpr std::uint64_t kUnnamed = 0;

 private:
  struct Entry {
    Routine::Handle h;
    Component* owner;
    std::uint64_t name;
    bool dead;
    bool running;
  };
  void kill(std::size_t i);
  bool resumeOne(std::size_t i);

  const Clock& clock_;
  std::vector<Entry> entries_;
  std::size_t live_ = 0;
  std::size_t resumedLastFrame_ = 0;
  int walking_ = 0;
};

}  // namespace eng
