#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the scene once per frame.
//
//   eng::Routine MyComp::BlinkIe(float period) {
//     for (;;) { co_await eng::wait(period); toggle(); }
//   }
//   startRoutine("BlinkIe", BlinkIe(0.5f));
//
// Semantics (see docs/architecture.md):
// - startRoutine runs the first step at once, up to the first co_await.
// - co_await wait(s) ends on the first later frame at which the scene clock has advanced by at
//   least s since the wait began; wait(s <= 0) and nextFrame() end on the next frame.
// - Routines resuming in the same frame run in the order they were started.
// - A routine may be stopped from anywhere, itself included; its frame is destroyed only while
//   it is suspended (a routine that stops itself runs on to its next co_await, then ends).
#include <coroutine>
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/scene/Arena.h"

namespace eng {

class Clock;
class RoutineScheduler;

class Routine {
 public:
  struct promise_type {
    const Clock* clock = nullptr;
    float waitSeconds = 0.f;
    double waitStart = 0.0;
    std::uint64_t waitFrame = 0;

    static void* operator new(std::size_t n) { return RoutineArena::allocate(n); }
    static void operator delete(void* p, std::size_t n) { RoutineArena::deallocate(p, n); }

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  /// A routine that was never started is destroyed without running any of its body.
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  /// Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(h_, {}); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

/// Awaitable: suspend for a number of seconds of scene time (see the semantics above).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) {
  return WaitSeconds{seconds};
}
inline WaitSeconds nextFrame() {
  return WaitSeconds{0.f};
}

}  // namespace eng
