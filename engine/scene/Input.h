#pragma once
#include "engine/core/Math.h"

namespace eng {

/// Pointer state of the current frame, sampled at the input step of the frame (after physics,
/// before updates). Positions are in pixels with the origin at the bottom-left of the screen.
class Input {
 public:
  /// Whether mouse button `b` (0 = primary) is held this frame.
  bool mouseButton(int b) const { return b == 0 && mouseDown_; }
  Vec2 mousePosition() const { return mousePos_; }
  int touchCount() const { return touchCount_; }
  /// Position of the first touch; only meaningful when touchCount() > 0.
  Vec2 touchPosition() const { return touchPos_; }
  Vec2 screenSize() const { return screen_; }
  /// The part of the screen clear of notches, rounded corners and system bars, in pixels with
  /// the origin at the bottom-left; the whole screen unless the window system says otherwise.
  Rect safeArea() const {
    return safe_.size().x > 0.f && safe_.size().y > 0.f ? safe_ : Rect{Vec2(0.f), screen_};
  }

  void setScreenSize(Vec2 s) { screen_ = s; }
  /// Sets the safe area; an empty rectangle means the whole screen.
  void setSafeArea(Rect r) { safe_ = r; }
  void setMouse(bool down, Vec2 pos) {
    mouseDown_ = down;
    mousePos_ = pos;
  }
  void setTouch(int count, Vec2 pos) {
    touchCount_ = count;
    touchPos_ = pos;
  }

 private:
  bool mouseDown_ = false;
  Vec2 mousePos_{0.f};
  int touchCount_ = 0;
  Vec2 touchPos_{0.f};
  Vec2 screen_{540.f, 960.f};
  Rect safe_{};
};

}  // namespace eng
