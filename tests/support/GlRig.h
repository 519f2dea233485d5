#pragma once
// A scene drawn by the GL renderer in an offscreen context of its own, read back pixel by pixel,
// for rendering tests of the engine and of the game.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Model.h"
#include "tests/support/GlContext.h"
#include "tests/support/TestScene.h"

namespace test {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

inline constexpr int kW = 160, kH = 240;
inline const std::string kFont = std::string(CASHLAP_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf";

struct Pixel {
  int r = 0, g = 0, b = 0;
};
inline std::ostream& operator<<(std::ostream& o, const Pixel& p) {
  return o << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}
inline Pixel srgb(Color c) {
  return {static_cast<int>(std::lround(c.r * 255.f)), static_cast<int>(std::lround(c.g * 255.f)),
          static_cast<int>(std::lround(c.b * 255.f))};
}
inline bool near(Pixel a, Pixel b, int tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// A scene with the GL renderer in a context of its own; `es` picks the GLES 3.0 dialect.
struct GlRig {
  test::GlContext gl;
  test::TestScene ts;
  eng::Renderer* renderer = nullptr;
  std::string error;
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;

  explicit GlRig(bool es = false, int width = kW, int height = kH) : gl(width, height, es) {
    if (!gl.ok()) return;
    auto r = eng::makeGlRenderer(test::GlContext::loader(), es, kFont);
    if (!r) {
      error = r.error().message;
      return;
    }
    renderer = &ts.scene.addSystem(std::move(*r));
    ts.scene.input().setScreenSize(Vec2(static_cast<float>(width), static_cast<float>(height)));
  }
  /// Runs a frame and reads it back. With CASHLAP_RENDER_SHOTS set to a folder, the frame is
  /// also written there as <test name>.png, to be looked at.
  void frame() {
    ts.step();
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    if (const char* dir = std::getenv("CASHLAP_RENDER_SHOTS")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string(dir) + "/" + info->test_suite_name() + "." + info->name();
      for (char& ch : name)
        if (ch == '/' && &ch > &name[std::string(dir).size()]) ch = '_';
      stbi_write_png((name + ".png").c_str(), w, h, 4, rgba.data(), w * 4);
    }
  }
  /// The pixel at (x, y) with the origin at the bottom-left, as Input and Camera count.
  Pixel at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  Pixel at(Vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }

  eng::Camera& camera(Vec3 pos, Vec3 target) {
    auto& cam = ts.add<eng::Camera>("Camera");
    cam.transform().setPosition(pos);
    cam.transform().lookAt(target);
    return cam;
  }
  eng::Model& model(const char* name, eng::Shape shape, Vec3 pos, Vec3 size, Color color,
                    bool isStatic = false, eng::GameObject* parent = nullptr) {
    auto& m = ts.add<eng::Model>(name, parent);
    m.transform().setLocalPosition(pos);
    m.isStatic = isStatic;
    eng::ModelPart p;
    p.shape = shape;
    p.size = size;
    p.color = color;
    m.parts.push_back(p);
    return m;
  }
  Vec2 project(const eng::Camera& cam, Vec3 world) {
    return Vec2(cam.worldToScreenPoint(world, ts.scene.input().screenSize()));
  }
};

#define SKIP_WITHOUT_GL(rig)                                                                \
  if (!(rig).gl.ok()) GTEST_SKIP() << "no GL context can be made here: " << (rig).gl.why(); \
  ASSERT_TRUE((rig).renderer) << (rig).error

}  // namespace test
