#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Input;

/// Turns a page's pointer events into the pointer state a frame sees. Events come in CSS pixels
/// with the origin at the canvas' top-left, whenever the page delivers them; apply() writes the
/// state of the next frame in drawable pixels with the origin at the bottom-left.
///
/// A press is never lost between two frames: a touch or mouse press that begins and ends before
/// apply() is reported held for one frame and released at the next apply(). The first touch is
/// the earliest one still on the screen. Holds no platform type, so it is tested natively.
class PointerTracker {
 public:
  PointerTracker();

  /// The canvas' size in CSS pixels and in drawable pixels (CSS size times the pixel ratio).
  void setCanvas(Vec2 cssSize, Vec2 drawableSize);
  Vec2 drawableSize() const { return drawable_; }
  /// The safe area from the page's insets (left, right, top, bottom, CSS pixels, measured from
  /// the canvas' edges), in drawable pixels with the origin at the bottom-left.
  Rect safeArea(Vec4 cssInsets) const;
  /// A CSS position on the canvas (origin top-left) in drawable pixels (origin bottom-left).
  Vec2 toPixels(Vec2 css) const;
  /// A drawable position (origin bottom-left) in CSS pixels on the canvas (origin top-left).
  Vec2 toCss(Vec2 pixels) const;

  void touchDown(long id, Vec2 css);
  void touchMove(long id, Vec2 css);
  /// The touch ended or was cancelled; unknown ids are ignored.
  void touchUp(long id);
  void mouseDown(Vec2 css);
  void mouseMove(Vec2 css);
  void mouseUp(Vec2 css);
  /// Forgets every touch and the mouse button (the page lost its focus mid-press).
  void releaseAll();

  /// Writes the state for the next frame into `in`: mouse, touches, screen size. Allocates
  /// nothing.
  void apply(Input& in);

  /// Touches tracked at most; further fingers are ignored.
  static constexpr std::size_t kMaxTouches = 10;

 private:
  struct Touch {
    long id = 0;
    Vec2 pos{0.f};      // drawable pixels
    bool seen = false;  // reported by an apply() since it began
    bool up = false;    // ended before any apply() saw it
  };
  Vec2 css_{1.f};
  Vec2 drawable_{1.f};
  std::vector<Touch> touches_;  // in the order they began
  Vec2 mousePos_{0.f};
  bool mouseDown_ = false;
  bool mouseSeen_ = false;
  bool mouseUpPending_ = false;
};

}  // namespace eng
