/*
 * Keeps the touches and the mouse reported by page events, converts them from CSS pixels to
 * drawable pixels, and writes them to Input in apply(). Events arrive between those calls, so a
 * press that also ends in between is held until apply() has shown it once. setCanvas() supplies
 * the sizes for the conversion, which happens when an event arrives and is not redone on a resize.
 */
#include "engine/web/PointerTracker.h"

#include <algorithm>

#include "engine/scene/Input.h"

namespace eng {

PointerTracker::PointerTracker() {
  touches_.reserve(kMaxTouches);
}

void PointerTracker::setCanvas(Vec2 cssSize, Vec2 drawableSize) {
  css_ = Vec2(std::max(cssSize.x, 1.f), std::max(cssSize.y, 1.f));
  drawable_ = Vec2(std::max(drawableSize.x, 1.f), std::max(drawableSize.y, 1.f));
}

// Clamps to the canvas, then flips y, which CSS counts down from the top and the result counts up
// from the bottom. With 390x844 CSS pixels on a 1170x2532 drawable, (100, 44) becomes (300, 2400).
Vec2 PointerTracker::toPixels(Vec2 css) const {
  const Vec2 scale = drawable_ / css_;
  const Vec2 p(std::clamp(css.x, 0.f, css_.x), std::clamp(css.y, 0.f, css_.y));
  return Vec2(p.x * scale.x, drawable_.y - p.y * scale.y);
}

Vec2 PointerTracker::toCss(Vec2 pixels) const {
  const Vec2 scale = css_ / drawable_;
  return Vec2(pixels.x * scale.x, (drawable_.y - pixels.y) * scale.y);
}

Rect PointerTracker::safeArea(Vec4 cssInsets) const {
  const Vec2 scale = drawable_ / css_;
  const float l = std::max(cssInsets.x, 0.f) * scale.x, r = std::max(cssInsets.y, 0.f) * scale.x;
  const float t = std::max(cssInsets.z, 0.f) * scale.y, b = std::max(cssInsets.w, 0.f) * scale.y;
  Vec2 lo(l, b), hi(drawable_.x - r, drawable_.y - t);
  // Insets that meet leave an empty area at their middle, never a negative one.
  if (hi.x < lo.x) lo.x = hi.x = std::clamp((l + drawable_.x - r) * 0.5f, 0.f, drawable_.x);
  if (hi.y < lo.y) lo.y = hi.y = std::clamp((b + drawable_.y - t) * 0.5f, 0.f, drawable_.y);
  return Rect{lo, hi};
}

void PointerTracker::touchDown(long id, Vec2 css) {
  for (Touch& t : touches_)
    if (t.id == id) {
      // A new touch under an id whose end was never delivered.
      t = Touch{id, toPixels(css)};
      return;
    }
  // A touch beyond the limit is dropped; its later moves and end match no id and do nothing.
  if (touches_.size() >= kMaxTouches) return;
  touches_.push_back(Touch{id, toPixels(css)});
}

void PointerTracker::touchMove(long id, Vec2 css) {
  for (Touch& t : touches_)
    if (t.id == id && !t.up) t.pos = toPixels(css);
}

void PointerTracker::touchUp(long id) {
  for (std::size_t i = 0; i < touches_.size(); ++i) {
    if (touches_[i].id != id) continue;
    if (touches_[i].seen)
      touches_.erase(touches_.begin() + static_cast<std::ptrdiff_t>(i));
    else
      touches_[i].up = true;  // held for one frame first
    return;
  }
}

void PointerTracker::mouseDown(Vec2 css) {
  mousePos_ = toPixels(css);
  mouseDown_ = true;
  mouseSeen_ = false;
  mouseUpPending_ = false;
}

void PointerTracker::mouseMove(Vec2 css) {
  mousePos_ = toPixels(css);
}

void PointerTracker::mouseUp(Vec2 css) {
  mousePos_ = toPixels(css);
  if (!mouseDown_) return;
  if (mouseSeen_)
    mouseDown_ = false;
  else
    mouseUpPending_ = true;
}

void PointerTracker::releaseAll() {
  touches_.clear();
  mouseDown_ = false;
  mouseUpPending_ = false;
}

// State goes to Input first and pending releases are carried out after it. A lone tap that began
// and ended since the last call therefore gives a touch count of 1 now and 0 next time.
void PointerTracker::apply(Input& in) {
  in.setScreenSize(drawable_);
  in.setMouse(mouseDown_, mousePos_);
  mouseSeen_ = true;
  if (mouseUpPending_) {
    mouseDown_ = false;
    mouseUpPending_ = false;
  }
  // With no touch left, the last position is kept.
  const Vec2 first = touches_.empty() ? in.touchPosition() : touches_.front().pos;
  in.setTouch(static_cast<int>(touches_.size()), first);
  std::erase_if(touches_, [](const Touch& t) { return t.up; });
  for (Touch& t : touches_) t.seen = true;
}

}  // namespace eng
