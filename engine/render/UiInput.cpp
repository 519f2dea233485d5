#include "engine/render/UiInput.h"

#include "engine/render/UiButton.h"
#include "engine/render/UiTree.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
class Pick : public UiTree::Visitor {
 public:
  explicit Pick(Vec2 p) : p_(p) {}
  bool visit(GameObject& obj, const Rect& r, float) override {
    if (!r.contains(p_)) return true;
    for (const auto& c : obj.components())
      if (auto* b = dynamic_cast<UiButton*>(c.get());
          b && b->enabled() && b->interactable && b->clickable())
        hit = b;
    return true;
  }
  UiButton* hit = nullptr;

 private:
  Vec2 p_;
};
}  // namespace

UiButton* UiInput::buttonAt(Scene& scene, Vec2 p) {
  const Vec2 screen = scene.input().screenSize();
  if (!(p.x >= 0.f && p.y >= 0.f && p.x <= screen.x && p.y <= screen.y)) return nullptr;
  Pick pick(p);
  UiTree::walk(scene, pick);
  return pick.hit;
}

void UiInput::inputPhase(Scene& scene) {
  const Input& in = scene.input();
  const bool touch = in.touchCount() > 0;
  const bool down = touch || in.mouseButton(0);
  const Vec2 pos = touch ? in.touchPosition() : in.mousePosition();
  if (down && !down_) {
    UiButton* b = buttonAt(scene, pos);
    pressed_ = b ? b->gameObject().weak(b) : Weak<UiButton>();
  } else if (!down && down_) {
    // A lifted touch leaves no position of its own: the last one held stands for it. The mouse
    // keeps its position, which may have moved in the frame it was released.
    const Vec2 at = byTouch_ ? lastPos_ : in.mousePosition();
    UiButton* b = pressed_.get();
    pressed_.reset();
    if (b && buttonAt(scene, at) == b) b->click();
  }
  if (down) {
    lastPos_ = pos;
    byTouch_ = touch;
  }
  down_ = down;
}

}  // namespace eng
