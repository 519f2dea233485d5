// Offscreen rendering: a real GL context (SDL's offscreen driver), the renderer drawing small
// scenes, pixels read back and compared with what the scene says should be there.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <string>

#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteImage.h"
#include "engine/render/TextLabel.h"
#include "engine/render/UiCanvas.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiText.h"
#include "engine/render/WorldTextLabel.h"
#include "tests/support/GlRig.h"
#include "tests/support/TestScene.h"

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;
using test::GlRig;
using test::kFont;
using test::kH;
using test::kW;
using test::near;
using test::Pixel;
using test::srgb;

const Color kGrass{0xA8 / 255.f, 0xD5 / 255.f, 0xA2 / 255.f, 1.f};
const Color kDanger{0xE8 / 255.f, 0x48 / 255.f, 0x3B / 255.f, 1.f};
const Color kSky{0.45f, 0.62f, 0.78f, 1.f};

class GlRendererDialects : public ::testing::TestWithParam<bool> {};

// Ground (a one-sided plane: drawn only if faces are culled the right way round), a box on
// it, sky above the ground's far edge. Top faces show the palette colour they are given.
TEST_P(GlRendererDialects, DrawsTheSceneInItsColoursAtTheProjectedPixels) {
  GlRig rig(GetParam());
  SKIP_WITHOUT_GL(rig);
  auto& cam = rig.camera(Vec3(0.f, 10.f, -10.f), Vec3(0.f));
  cam.background = kSky;
  rig.model("Ground", eng::Shape::Plane, Vec3(0.f), Vec3(20.f, 1.f, 20.f), kGrass, true);
  rig.model("Box", eng::Shape::Box, Vec3(0.f, 1.f, 0.f), Vec3(2.f), kDanger);
  rig.frame();

  EXPECT_TRUE(near(rig.at(rig.project(cam, Vec3(0.f, 2.f, 0.f))), srgb(kDanger), 8))
      << "box top " << rig.at(rig.project(cam, Vec3(0.f, 2.f, 0.f)));
  EXPECT_TRUE(near(rig.at(rig.project(cam, Vec3(6.f, 0.f, 4.f))), srgb(kGrass), 8))
      << "ground " << rig.at(rig.project(cam, Vec3(6.f, 0.f, 4.f)));
  EXPECT_TRUE(near(rig.at(kW / 2, kH - 2), srgb(kSky), 1)) << "sky " << rig.at(kW / 2, kH - 2);
  // The box's side facing the camera is lit less than its top, in the same hue.
  const Pixel side = rig.at(rig.project(cam, Vec3(0.f, 1.f, -1.f)));
  EXPECT_LT(side.r, srgb(kDanger).r - 10) << side;
  EXPECT_GT(side.r, side.g + 60) << side;

  // Fog: with the fog complete before the box, everything shows the background.
  cam.fogStart = 0.5f;
  cam.fogEnd = 1.f;
  rig.frame();
  EXPECT_TRUE(near(rig.at(rig.project(cam, Vec3(0.f, 2.f, 0.f))), srgb(kSky), 2))
      << rig.at(rig.project(cam, Vec3(0.f, 2.f, 0.f)));
  // Every kind of thing drawn at once, then no call may have been refused in this dialect.
  auto* img = rig.ts.scene.assets().add("Ring", std::make_unique<eng::SpriteImage>());
  img->shape = eng::ImageShape::Ring;
  rig.ts.add<eng::Sprite>("Sprite").image = img;
  rig.ts.add<eng::WorldTextLabel>("Label").text = "Hi";
  auto& fx = rig.ts.add<eng::ParticleEffect>("Stars");
  fx.style = eng::ParticleStyle::Stars;
  auto& canvas = rig.ts.add<eng::UiCanvas>("Canvas");
  rig.ts.add<eng::UiRect>("Icon", &canvas.gameObject())
      .gameObject()
      .addComponent<eng::UiImage>()
      .sprite = img;
  rig.ts.add<eng::UiText>("Text", &canvas.gameObject()).text = "Go";
  rig.ts.awake();
  fx.play();
  rig.frame();
  EXPECT_GE(rig.renderer->stats().drawCalls, 6);
  EXPECT_EQ(rig.gl.error(), 0u) << "every call was valid in this dialect";
}

INSTANTIATE_TEST_SUITE_P(CoreAndEs, GlRendererDialects, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Es300" : "Core330"; });

// A level of static models costs one draw call per root however many models it has; moving
// models cost one call per shape. Switching a static model off takes it out of the batch.
TEST(GlRenderer, StaticModelsShareOneDrawCallAndLeaveItWhenSwitchedOff) {
  GlRig rig;
  SKIP_WITHOUT_GL(rig);
  auto& cam = rig.camera(Vec3(0.f, 14.f, -8.f), Vec3(0.f));
  auto& level = rig.ts.make("Level");
  rig.model("Ground", eng::Shape::Plane, Vec3(0.f), Vec3(20.f, 1.f, 20.f), kGrass, true, &level);
  eng::Model* boxes[12] = {};
  for (int i = 0; i < 12; ++i)
    boxes[i] = &rig.model(
        "House", i % 2 ? eng::Shape::Box : eng::Shape::Wedge,
        Vec3(static_cast<float>(i % 4) * 3.f - 4.5f, 0.5f, static_cast<float>(i / 4) * 3.f - 3.f),
        Vec3(1.f), kDanger, true, &level);
  rig.model("Car", eng::Shape::RoundedBox, Vec3(0.f, 0.5f, -6.f), Vec3(1.f), kDanger);
  rig.model("Car", eng::Shape::RoundedBox, Vec3(2.f, 0.5f, -6.f), Vec3(1.f), kDanger);
  rig.model("Walker", eng::Shape::Capsule, Vec3(4.f, 0.5f, -6.f), Vec3(1.f), kDanger);
  rig.frame();
  EXPECT_EQ(rig.renderer->stats().drawCalls, 1 + 2);
  EXPECT_GT(rig.renderer->stats().triangles, 12 * 8);

  const Vec3 roof = boxes[1]->transform().position() + Vec3(0.f, 0.5f, 0.f);
  EXPECT_TRUE(near(rig.at(rig.project(cam, roof)), srgb(kDanger), 10));
  boxes[1]->gameObject().setActive(false);
  rig.frame();
  EXPECT_TRUE(near(rig.at(rig.project(cam, roof - Vec3(0.f, 1.f, 0.f))), srgb(kGrass), 10))
      << rig.at(rig.project(cam, roof - Vec3(0.f, 1.f, 0.f)));

  // The batch follows its root: moving the level moves every house with it.
  level.transform().setPosition(Vec3(40.f, 0.f, 0.f));
  rig.frame();
  EXPECT_TRUE(near(rig.at(rig.project(cam, Vec3(0.f, 0.f, 0.f))), srgb(kSky), 1));
  EXPECT_EQ(rig.renderer->stats().drawCalls, 1 + 2);
}

// Levels stand side by side under one object and slide one at a time: each level's static
// scenery is batched under its own level and follows it, whatever the level's parent does not.
TEST(GlRenderer, StaticSceneryFollowsItsLevelWhenTheLevelSlidesUnderASharedParent) {
  GlRig rig;
  SKIP_WITHOUT_GL(rig);
  auto& cam = rig.camera(Vec3(0.f, 14.f, -8.f), Vec3(0.f));
  auto& levels = rig.ts.make("Levels");
  auto& first = rig.ts.make("Level1", &levels);
  auto& second = rig.ts.make("Level2", &levels);
  second.transform().setLocalPosition(Vec3(40.f, 0.f, 0.f));
  rig.model("Scenery", eng::Shape::Box, Vec3(0.f), Vec3(6.f, 0.2f, 6.f), kGrass, true, &first);
  rig.model("Scenery", eng::Shape::Box, Vec3(0.f), Vec3(6.f, 0.2f, 6.f), kDanger, true, &second);
  rig.frame();
  const Vec2 centre = rig.project(cam, Vec3(0.f, 0.1f, 0.f));
  EXPECT_TRUE(near(rig.at(centre), srgb(kGrass), 12)) << rig.at(centre);
  // The slide: the first level leaves to the left, the second comes to the middle.
  first.transform().setLocalPosition(Vec3(-40.f, 0.f, 0.f));
  second.transform().setLocalPosition(Vec3(0.f));
  rig.frame();
  EXPECT_TRUE(near(rig.at(centre), srgb(kDanger), 12)) << rig.at(centre);
}

// The pose follows the Animator of the model's object or of an ancestor: a runner in a fall
// state lies on its back, its head where its back was.
TEST(GlRenderer, ARunnerInAFallStateLiesOnItsBack) {
  GlRig rig;
  SKIP_WITHOUT_GL(rig);
  auto& cam = rig.camera(Vec3(6.f, 1.f, 0.f), Vec3(0.f, 1.f, 0.f));  // from the side
  cam.background = Color(0.f, 0.f, 0.f, 1.f);
  auto& anim = rig.ts.add<eng::Animator>("Runner");
  anim.states = {"Run", "Hit"};
  auto& m = rig.model("Body", eng::Shape::Box, Vec3(0.f), Vec3(0.3f, 1.8f, 0.3f), kDanger, false,
                      &anim.gameObject());
  m.parts[0].position = Vec3(0.f, 0.9f, 0.f);
  m.runStates = {"Run"};
  m.fallStates = {"Hit"};
  anim.setTrigger("Run");
  rig.frame();
  const Vec3 head(0.f, 1.7f, 0.f), lyingHead(0.f, 0.1f, -1.7f);
  auto red = [](Pixel p) { return p.r > 80 && p.r > p.g + 40; };  // a face turned from the sun
  EXPECT_TRUE(red(rig.at(rig.project(cam, head)))) << "standing " << rig.at(rig.project(cam, head));
  EXPECT_TRUE(near(rig.at(rig.project(cam, lyingHead)), Pixel{}, 2));
  anim.setTrigger("Hit");
  rig.frame();
  EXPECT_TRUE(near(rig.at(rig.project(cam, head)), Pixel{}, 2)) << "fallen";
  EXPECT_TRUE(red(rig.at(rig.project(cam, lyingHead)))) << rig.at(rig.project(cam, lyingHead));
}

// Counts pixels brighter than `level` in every channel, inside and outside a rectangle.
struct Bright {
  int inside = 0, outside = 0;
};
Bright countBright(const GlRig& rig, eng::Rect r, int level = 200) {
  Bright b;
  for (int y = 0; y < rig.h; ++y)
    for (int x = 0; x < rig.w; ++x) {
      const Pixel p = rig.at(x, y);
      if (p.r < level || p.g < level || p.b < level) continue;
      (r.contains(Vec2(static_cast<float>(x), static_cast<float>(y))) ? b.inside : b.outside)++;
    }
  return b;
}

TEST(GlRenderer, UiTextPutsGlyphPixelsInsideItsRectangleOverTheWorld) {
  GlRig rig(false, 270, 480);
  SKIP_WITHOUT_GL(rig);
  rig.camera(Vec3(0.f, 10.f, -10.f), Vec3(0.f)).background = Color(0.1f, 0.1f, 0.15f, 1.f);
  auto& canvas = rig.ts.add<eng::UiCanvas>("Canvas");
  auto& rect = rig.ts.add<eng::UiRect>("Title", &canvas.gameObject());
  rect.size = Vec2(800.f, 240.f);  // canvas units; the canvas is a quarter of the reference
  auto& text = rect.gameObject().addComponent<eng::UiText>();
  text.text = "CASH";
  text.size = 160.f;
  text.color = Color(1.f);
  text.outlineColor = Color(0.13f, 0.14f, 0.17f, 1.f);
  text.outlineWidth = 0.3f;
  rig.ts.awake();
  rig.frame();
  // 800 x 240 units at 0.25 px a unit, centred on the 270 x 480 screen.
  const eng::Rect px{Vec2(35.f, 210.f), Vec2(235.f, 270.f)};
  const Bright b = countBright(rig, px);
  EXPECT_GT(b.inside, 300) << "glyph pixels inside the label";
  EXPECT_EQ(b.outside, 0) << "glyph pixels outside the label";
}

// An image shows the way up its pixels say (row 0 at the top), on screen as in the world.
TEST(GlRenderer, ImagesShowTheirTopRowsAtTheTop) {
  GlRig rig(false, 200, 200);
  SKIP_WITHOUT_GL(rig);
  auto& cam = rig.camera(Vec3(0.f, 0.f, -10.f), Vec3(0.f));
  cam.background = Color(0.f, 0.f, 0.f, 1.f);
  auto* tri = rig.ts.scene.assets().add("Tri", std::make_unique<eng::SpriteImage>());
  tri->shape = eng::ImageShape::Triangle;
  // Which half of the generated picture holds more of the shape.
  const eng::ImagePixels& px = tri->pixels();
  long topAlpha = 0, bottomAlpha = 0;
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x)
      (y < px.height / 2 ? topAlpha : bottomAlpha) +=
          px.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(px.width) +
                   static_cast<std::size_t>(x)) *
                      4 +
                  3];
  ASSERT_NE(topAlpha, bottomAlpha) << "the test needs a shape that is not symmetric";
  auto& canvas = rig.ts.add<eng::UiCanvas>("Canvas");
  canvas.referenceResolution = Vec2(200.f);
  auto& icon = rig.ts.add<eng::UiRect>("Icon", &canvas.gameObject());
  icon.setAnchor(Vec2(0.25f, 0.5f));
  icon.size = Vec2(80.f);
  icon.gameObject().addComponent<eng::UiImage>().sprite = tri;
  auto& sprite = rig.ts.add<eng::Sprite>("Sign");  // the same image standing in the world
  sprite.image = tri;
  sprite.transform().setPosition(Vec3(2.f, 0.f, 0.f));  // on the right: the camera faces +Z
  sprite.transform().setLocalScale(Vec3(3.f));
  rig.ts.awake();
  rig.frame();
  auto halves = [&](int x0, int x1, int y0, int y1) {
    long top = 0, bottom = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) (y >= (y0 + y1) / 2 ? top : bottom) += rig.at(x, y).r;
    return std::pair(top, bottom);
  };
  const auto [uiTop, uiBottom] = halves(10, 90, 60, 140);
  EXPECT_EQ(uiTop > uiBottom, topAlpha > bottomAlpha) << "UI " << uiTop << " / " << uiBottom;
  const Vec2 c = rig.project(cam, Vec3(2.f, 0.f, 0.f));
  const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
  ASSERT_GT(cx, 100) << "world +X is on the right of a camera looking along +Z";
  const auto [wTop, wBottom] = halves(cx - 25, std::min(cx + 25, 200), cy - 25, cy + 25);
  EXPECT_EQ(wTop > wBottom, topAlpha > bottomAlpha) << "world " << wTop << " / " << wBottom;
}

TEST(GlRenderer, WorldTextStandsAtItsObjectFacingTheCamera) {
  GlRig rig;
  SKIP_WITHOUT_GL(rig);
  auto& cam = rig.camera(Vec3(0.f, 6.f, -8.f), Vec3(0.f));
  cam.background = Color(0.1f, 0.1f, 0.15f, 1.f);
  auto& label = rig.ts.add<eng::WorldTextLabel>("Label");
  label.transform().setPosition(Vec3(1.f, 1.f, 0.f));
  label.text = "+$";
  label.size = 1.f;
  rig.frame();
  const Vec2 c = rig.project(cam, Vec3(1.f, 1.f, 0.f));
  // One unit of text at this distance spans well under 40 pixels each way.
  const eng::Rect around{c - Vec2(40.f), c + Vec2(40.f)};
  const Bright b = countBright(rig, around);
  EXPECT_GT(b.inside, 30);
  EXPECT_EQ(b.outside, 0);
  label.color.a = 0.f;  // faded out: nothing drawn
  rig.frame();
  EXPECT_EQ(countBright(rig, around).inside, 0);
}

TEST(GlRenderer, ParticleBurstShowsAtItsObjectUntilItsParticlesDie) {
  GlRig rig;
  SKIP_WITHOUT_GL(rig);
  auto& cam = rig.camera(Vec3(0.f, 6.f, -8.f), Vec3(0.f));
  cam.background = Color(0.f, 0.f, 0.f, 1.f);
  auto& fx = rig.ts.add<eng::ParticleEffect>("Flash");
  fx.style = eng::ParticleStyle::Flash;
  fx.color = Color(1.f);
  fx.endColor = Color(1.f);
  fx.count = 12;
  fx.size = 0.8f;
  fx.speed = 0.5f;
  fx.lifetime = 0.5f;
  rig.ts.awake();
  rig.frame();
  const eng::Rect all{Vec2(0.f), Vec2(kW, kH)};
  EXPECT_EQ(countBright(rig, all).inside, 0) << "not played yet";
  fx.play();
  rig.frame();
  const Vec2 c = rig.project(cam, Vec3(0.f));
  const Bright b = countBright(rig, {c - Vec2(30.f), c + Vec2(30.f)});
  EXPECT_GT(b.inside, 20);
  EXPECT_EQ(b.outside, 0);
  rig.ts.simulate(0.5);
  rig.frame();
  EXPECT_EQ(countBright(rig, all).inside, 0) << "every particle has lived its lifetime";
}

// Models as the scene file writes them: parts with shapes by name, sizes, colours, a material
// by name and pose slots.
constexpr const char* kModelScene = R"({
  "format": 1,
  "materials": {"Dome": {"color": [0.2, 0.3, 0.9, 1]}},
  "objects": [
    {"name": "Camera", "transform": {"position": [0, 8, -6], "rotation": [53.13, 0, 0]},
     "components": [{"type": "Camera", "fields": {"background": [0, 0, 0, 1]}}]},
    {"name": "Button", "components": [{"type": "Model", "fields": {"isStatic": true, "parts": [
      {"shape": "RoundedBox", "position": [0, 0.25, 0], "size": [3, 0.5, 3], "color": [0.23, 0.25, 0.29, 1]},
      {"shape": "Cylinder", "position": [0, 0.75, 0], "size": [2, 0.5, 2], "material": "Dome"}]}}]},
    {"name": "Walker", "transform": {"position": [3, 0, 0]}, "components": [{"type": "Model",
      "fields": {"shadow": 0.5, "runStates": ["Run"], "parts": [
        {"shape": "Box", "position": [0, 0.2, 0], "size": [0.2, 0.4, 0.2], "pose": "LegLeft"}]}}]}
  ]
})";

TEST(GlRenderer, ALoadedSceneDrawsItsModelsInTheirMaterialsColours) {
  GlRig rig;
  SKIP_WITHOUT_GL(rig);
  eng::registerEngineComponents();
  auto loaded = eng::loadSceneText(kModelScene, "models.json");
  ASSERT_TRUE(loaded) << loaded.error().message;
  eng::Scene& scene = **loaded;
  auto made = eng::makeGlRenderer(test::GlContext::loader(), false, "");
  ASSERT_TRUE(made) << made.error().message;
  eng::Renderer& r = scene.addSystem(std::move(*made));
  scene.input().setScreenSize(Vec2(kW, kH));
  auto* cam = scene.find("Camera")->getComponent<eng::Camera>();
  scene.frame(1.f / 60.f);
  ASSERT_TRUE(r.readPixels(rig.rgba, rig.w, rig.h));
  const Vec2 top = Vec2(cam->worldToScreenPoint(Vec3(0.f, 1.f, 0.f), Vec2(kW, kH)));
  EXPECT_TRUE(near(rig.at(top), srgb(Color(0.2f, 0.3f, 0.9f, 1.f)), 10)) << rig.at(top);
  const Vec2 base = Vec2(cam->worldToScreenPoint(Vec3(1.3f, 0.5f, 0.f), Vec2(kW, kH)));
  EXPECT_TRUE(near(rig.at(base), srgb(Color(0.23f, 0.25f, 0.29f, 1.f)), 10)) << rig.at(base);
  auto* walker = scene.find("Walker")->getComponent<eng::Model>();
  ASSERT_EQ(walker->parts.size(), 1u);
  EXPECT_EQ(walker->parts[0].pose, eng::PoseSlot::LegLeft);
  EXPECT_EQ(walker->runStates, std::vector<std::string>{"Run"});

  std::string bad = kModelScene;
  bad.replace(bad.find("\"Cylinder\""), 10, "\"Cylindre\"");
  auto refused = eng::loadSceneText(bad, "models.json");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("Cylindre"), std::string::npos) << refused.error().message;
}

TEST(GlRenderer, FailsWithOneLineWhenTheContextLacksAnEntryPoint) {
  auto r = eng::makeGlRenderer([](const char*) -> void* { return nullptr; }, false, "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message.find('\n'), std::string::npos);
  EXPECT_NE(r.error().message.find("glGetString"), std::string::npos) << r.error().message;
}

}  // namespace
