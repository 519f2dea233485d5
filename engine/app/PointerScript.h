#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/scene/SceneSystem.h"

namespace eng {

/// A scripted pointer for headless runs and tests. Lines: "T down X Y", "T move X Y", "T up"
/// (T in seconds of scene time, X Y in pixels with the origin at the top-left of the screen);
/// blank lines and lines starting with '#' are ignored; times must not decrease.
/// Each frame, every event with T <= the frame's time is applied in order; the pointer then
/// shows as the primary mouse button and as one touch while it is down.
///
/// In a headless run the script's screen is the screen. In a window (`ownsScreen` false) the
/// window keeps its own size and the script's points are scaled from `screen` to it.
class PointerScript : public SceneSystem {
 public:
  struct Event {
    enum class Kind { Down, Move, Up } kind;
    double time;
    Vec2 pos{0.f};
  };

  /// Parses a script; errors name the line: "input.txt:3: expected 'T down X Y'".
  static Result<std::vector<Event>> parse(std::string_view text, std::string_view fileName);

  PointerScript(std::vector<Event> events, Vec2 screen, bool ownsScreen = true)
      : events_(std::move(events)), screen_(screen), ownsScreen_(ownsScreen) {}

  void inputPhase(Scene& scene) override;
  bool finished() const { return next_ >= events_.size(); }

 private:
  std::vector<Event> events_;
  std::size_t next_ = 0;
  Vec2 screen_;
  bool ownsScreen_;
  bool down_ = false;
  Vec2 pos_{0.f};
};

}  // namespace eng
