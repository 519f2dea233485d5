#include "engine/scene/RoutineScheduler.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"

namespace eng {

void Routine::promise_type::unhandled_exception() noexcept {
  // The frame loop never throws; a routine that does is a programming error.
  log::error("a routine threw an exception; stopping");
  std::terminate();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.waitSeconds = seconds;
  if (p.clock) {
    p.waitStart = p.clock->time();
    p.waitFrame = p.clock->frameCount();
  }
}

std::uint64_t RoutineScheduler::hashName(std::string_view name) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h == kUnnamed ? 1 : h;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e.h) e.h.destroy();
}

void RoutineScheduler::clear() {
  for (auto& e : entries_) {
    if (e.h && !e.running) e.h.destroy();
    if (!e.dead) --e.owner->routineCount_;
  }
  entries_.clear();
  live_ = 0;
}

void RoutineScheduler::start(Component& owner, std::uint64_t nameHash, Routine r) {
  Routine::Handle h = r.release();
  if (!h) return;
  h.promise().clock = &clock_;
  h.promise().waitStart = clock_.time();
  h.promise().waitFrame = clock_.frameCount();
  entries_.push_back(Entry{h, &owner, nameHash, false, false});
  ++live_;
  ++owner.routineCount_;
  resumeOne(entries_.size() - 1);
}

// Resumes entry i; returns false if it ended. Entries may be appended during the resume, so
// the entry is looked up again by index afterwards.
bool RoutineScheduler::resumeOne(std::size_t i) {
  Routine::Handle h = entries_[i].h;
  entries_[i].running = true;
  h.resume();
  Entry& e = entries_[i];
  e.running = false;
  if (e.dead || h.done()) {
    if (!e.dead) {
      e.dead = true;
      --live_;
      --e.owner->routineCount_;
    }
    if (e.h) {
      e.h.destroy();
      e.h = {};
    }
    return false;
  }
  return true;
}

void RoutineScheduler::kill(std::size_t i) {
  Entry& e = entries_[i];
  if (e.dead) return;
  e.dead = true;
  --live_;
  --e.owner->routineCount_;
  // A routine stopped while it runs (itself, or an outer routine whose step started the
  // caller) is destroyed when it next suspends.
  if (!e.running && e.h) {
    Routine::Handle h = e.h;
    e.h = {};
    h.destroy();
  }
}

void RoutineScheduler::stop(Component& owner, std::uint64_t nameHash) {
  if (owner.routineCount_ == 0) return;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (!e.dead && e.owner == &owner && e.name == nameHash) kill(i);
  }
}

void RoutineScheduler::stopAll(Component& owner) {
  if (owner.routineCount_ == 0) return;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].dead && entries_[i].owner == &owner) kill(i);
}

void RoutineScheduler::resumeDue() {
  const double now = clock_.time();
  const std::uint64_t frame = clock_.frameCount();
  std::size_t resumed = 0;
  ++walking_;
  // Routines started during this walk are appended; they were suspended in this frame, so the
  // frame test below skips them.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.running) continue;
    const auto& p = e.h.promise();
    if (frame <= p.waitFrame) continue;
    if (!timeReached(now - p.waitStart, static_cast<double>(p.waitSeconds))) continue;
    ++resumed;
    resumeOne(i);
  }
  --walking_;
  if (walking_ == 0) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.dead && !e.running; }),
                   entries_.end());
  }
  resumedLastFrame_ = resumed;
}

}  // namespace eng
