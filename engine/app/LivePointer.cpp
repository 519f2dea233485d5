/*
 * Hands the staged screen and pointer state to the scene's input, screen size first, so the
 * action-point callback already sees this frame's size when it runs.
 */
#include "engine/app/LivePointer.h"

#include "engine/scene/Scene.h"

namespace eng {

void LivePointer::inputPhase(Scene& scene) {
  Input& in = scene.input();
  in.setScreenSize(staged_.screenSize());
  in.setSafeArea(staged_.safeArea());
  if (!pointer_) return;
  in.setMouse(staged_.mouseButton(0), staged_.mousePosition());
  in.setTouch(staged_.touchCount(), staged_.touchPosition());
  if (actionHeld_ && staged_.touchCount() == 0 && actionPoint_) {
    if (const std::optional<Vec2> p = actionPoint_(scene)) in.setTouch(1, *p);
  }
}

}  // namespace eng
