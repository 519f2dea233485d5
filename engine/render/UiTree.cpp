/*
 * Walks a scene's UI and hands each object reached, with its rectangle and scale, to a visitor.
 * The outer function picks the outermost canvases, and the recursive one works out an object's
 * rectangle, calls the visitor, then descends with that rectangle as the children's parent.
 */
#include "engine/render/UiTree.h"

#include "engine/render/UiCanvas.h"
#include "engine/render/UiLayout.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiSafeArea.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
bool underCanvas(const GameObject& obj) {
  // Starts at the parent, so a canvas does not count as being under itself.
  for (const Transform* t = obj.transform().parent(); t; t = t->parent())
    if (t->gameObject().getComponent<UiCanvas>()) return true;
  return false;
}
}  // namespace

void UiTree::walk(Scene& scene, Visitor& v) {
  const Vec2 screen = scene.input().screenSize();
  const Rect safe = UiLayout::safeRect(screen, scene.input().safeArea());
  const Rect whole{Vec2(0.f), screen};
  const auto& comps = scene.components();
  // By index: a visitor's callbacks may add components (the list only grows during the walk).
  for (std::size_t i = 0; i < comps.size(); ++i) {
    auto* canvas = dynamic_cast<UiCanvas*>(comps[i]);
    // Nested canvases are left to the recursion from the outer one; starting here too would visit
    // them twice.
    if (!canvas || !canvas->isActiveAndEnabled() || underCanvas(canvas->gameObject())) continue;
    walkObject(canvas->gameObject(), whole, 1.f, screen, safe, v);
  }
}

void UiTree::walkObject(GameObject& obj, const Rect& parent, float scale, Vec2 screen,
                        const Rect& safe, Visitor& v) {
  if (!obj.activeInHierarchy()) return;
  Rect r = parent;
  // The order decides when several are present: canvas, then safe area, then UiRect. Scale is a
  // by-value parameter, so a nested canvas changes it for its own subtree only.
  if (auto* canvas = obj.getComponent<UiCanvas>(); canvas && canvas->enabled()) {
    r = Rect{Vec2(0.f), screen};
    scale = UiLayout::canvasScale(screen, canvas->referenceResolution);
  } else if (auto* sa = obj.getComponent<UiSafeArea>(); sa && sa->enabled()) {
    r = safe;
  } else if (auto* ur = obj.getComponent<UiRect>()) {
    r = UiLayout::place(
        parent,
        UiPlacement{ur->anchorMin, ur->anchorMax, ur->pivot, ur->anchoredPosition, ur->size},
        scale);
  }
  if (!v.visit(obj, r, scale)) return;
  const auto& kids = obj.transform().children();
  for (std::size_t i = 0; i < kids.size(); ++i)
    walkObject(kids[i]->gameObject(), r, scale, screen, safe, v);
}

}  // namespace eng
