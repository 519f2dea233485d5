#include "engine/render/Renderer.h"

namespace eng {

namespace {

/// Draws nothing: headless runs, and window runs of a build without a GL renderer.
class NullRenderer final : public Renderer {
 public:
  RenderStats stats() const override { return {}; }
  bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override {
    rgba.clear();
    width = height = 0;
    return false;
  }
};

}  // namespace

std::unique_ptr<Renderer> makeNullRenderer() {
  return std::make_unique<NullRenderer>();
}

}  // namespace eng
