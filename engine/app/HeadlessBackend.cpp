#include "engine/app/AppBackend.h"
#include "engine/app/ScreenMath.h"
#include "engine/scene/Input.h"

namespace eng {

namespace {

/// No window: the screen is a fixed size, nothing happens between frames, nothing is shown.
class HeadlessBackend final : public AppBackend {
 public:
  HeadlessBackend(Vec2 screen, Vec4 insets) : screen_(screen), insets_(insets) {}

  void poll(Input& in, AppEvents& events) override {
    in.setScreenSize(screen_);
    in.setSafeArea(insetSafeArea(screen_, insets_));
    events = AppEvents{};
  }
  void present() override {}
  Vec2 drawableSize() const override { return screen_; }
  GlProcLoader glLoader() const override { return nullptr; }
  bool glEs() const override { return false; }

 private:
  Vec2 screen_;
  Vec4 insets_;
};

}  // namespace

std::unique_ptr<AppBackend> makeHeadlessBackend(Vec2 screen, Vec4 safeInsets) {
  return std::make_unique<HeadlessBackend>(screen, safeInsets);
}

}  // namespace eng
