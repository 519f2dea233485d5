#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Input.h"

namespace app {

/// The bot's finger: turns a decision to tap into pointer events. A tap is one frame with the
/// pointer down at a point on the screen, then one frame with it up at the same point, so the
/// touch sensor and the screen buttons see it as a finger's.
class BotTapper {
 public:
  /// Starts a tap at `at` (pixels, origin bottom-left) on this frame.
  void tap(eng::Vec2 at) {
    pointer_ = at;
    down_ = true;
  }
  /// At the start of a frame: lets go of the tap pressed on the frame before. True when it
  /// did, so this frame belongs to that tap and no new one may start.
  bool lift() {
    const bool was = down_;
    down_ = false;
    return was;
  }
  /// Writes this frame's pointer (mouse and first touch) into `in`.
  void write(eng::Input& in) const {
    in.setMouse(down_, pointer_);
    in.setTouch(down_ ? 1 : 0, pointer_);
  }

 private:
  bool down_ = false;
  eng::Vec2 pointer_{0.f};
};

}  // namespace app
