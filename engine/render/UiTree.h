#pragma once
#include "engine/core/Math.h"

namespace eng {

class GameObject;
class Scene;

/// Walks the UI of a scene: every active canvas (in creation order), each depth first in
/// hierarchy order (an object before its children, siblings in order), skipping inactive
/// objects with everything under them. Each object gets its rectangle in pixels (origin at the
/// bottom-left) and the canvas scale (pixels per canvas unit):
/// - a canvas object's rectangle is the screen;
/// - a UiSafeArea object's rectangle is the screen's safe area;
/// - an object with a UiRect is placed in its parent's rectangle (UiLayout::place);
/// - any other object fills its parent's rectangle.
/// A canvas under another canvas starts afresh from the screen with its own scale.
class UiTree {
 public:
  class Visitor {
   public:
    virtual ~Visitor() = default;
    /// One object of the UI; returning false skips its children.
    virtual bool visit(GameObject& obj, const Rect& rect, float scale) = 0;
  };
  /// Walks `scene`'s UI; the screen and safe area come from scene.input(). Allocates nothing.
  static void walk(Scene& scene, Visitor& v);

 private:
  static void walkObject(GameObject& obj, const Rect& parent, float scale, Vec2 screen,
                         const Rect& safe, Visitor& v);
};

}  // namespace eng
