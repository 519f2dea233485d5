// The GL backend against the render list it draws: it draws and sends what the dummy backend
// counts, and it comes back from a lost context with the same picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/DummyRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteImage.h"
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

// A still little level with something of every kind the backend draws.
void littleLevel(test::TestScene& ts, eng::SpriteImage& ring) {
  // The camera sits 10 up and 10 back from the origin, so it looks down at 45 degrees and has the
  // whole group in front of it.
  auto& cam = ts.add<eng::Camera>("Camera");
  cam.transform().setPosition(Vec3(0.f, 10.f, -10.f));
  cam.transform().lookAt(Vec3(0.f));
  cam.background = Color(0.45f, 0.62f, 0.78f, 1.f);
  auto& level = ts.make("Level");
  auto addModel = [&](const char* name, eng::Shape shape, Vec3 at, Vec3 size, Color c,
                      bool isStatic, float shadow) {
    // Static models hang under Level so that they batch under one root; the others get no parent
    // and are drawn as moving models.
    auto& m = ts.add<eng::Model>(name, isStatic ? &level : nullptr);
    m.transform().setLocalPosition(at);
    m.isStatic = isStatic;
    m.shadow = shadow;
    eng::ModelPart p;
    p.shape = shape;
    p.size = size;
    p.color = c;
    m.parts.push_back(p);
  };
  addModel("Ground", eng::Shape::Plane, Vec3(0.f), Vec3(20.f, 1.f, 20.f),
           Color(0.66f, 0.84f, 0.64f, 1.f), true, 0.f);
  // Positions are centres: a house 2 high at y = 1 spans 0 to 2 and so stands on the ground plane,
  // as the car does with height 1 at y = 0.5.
  addModel("House", eng::Shape::Box, Vec3(-3.f, 1.f, 2.f), Vec3(2.f),
           Color(0.95f, 0.78f, 0.63f, 1.f), true, 0.f);
  addModel("Car", eng::Shape::RoundedBox, Vec3(1.f, 0.5f, 0.f), Vec3(2.f, 1.f, 1.f),
           Color(0.18f, 0.36f, 0.83f, 1.f), false, 1.2f);
  addModel("Walker", eng::Shape::Capsule, Vec3(3.f, 0.5f, -1.f), Vec3(0.6f, 1.f, 0.6f),
           Color(0.91f, 0.28f, 0.23f, 1.f), false, 0.5f);
  auto& sprite = ts.add<eng::Sprite>("Ring");
  // The sprite only points at the caller's image, which must stay alive for as long as frames are
  // drawn.
  sprite.image = &ring;
  sprite.transform().setPosition(Vec3(0.f, 3.f, 1.f));
  auto& label = ts.add<eng::WorldTextLabel>("Cash");
  label.text = "CASH!";
  label.size = 1.2f;
  label.transform().setPosition(Vec3(-3.f, 3.5f, 2.f));
  auto& canvas = ts.make("Canvas");
  canvas.addComponent<eng::UiCanvas>();
  auto& panel = ts.make("Panel", &canvas);
  auto& r = panel.addComponent<eng::UiRect>();
  // Anchor and pivot name the same point, so the panel hangs from it and reaches 450 canvas units
  // to either side.
  r.setAnchor(Vec2(0.5f, 1.f));
  r.pivot = Vec2(0.5f, 1.f);
  r.size = Vec2(900.f, 200.f);
  panel.addComponent<eng::UiImage>().color = Color(0.13f, 0.15f, 0.17f, 0.85f);
  auto& text = ts.add<eng::UiText>("Clock", &panel);
  text.text = "0:42";
  text.size = 120.f;
}

TEST(GlBackend, DrawsAndSendsWhatTheDummyBackendCounts) {
  test::GlRig rig;
  SKIP_WITHOUT_GL(rig);
  // Each scene has its own image, so nothing one backend does with its image can change what the
  // other counts.
  eng::SpriteImage ringGl, ringDummy;
  ringGl.shape = ringDummy.shape = eng::ImageShape::Ring;
  littleLevel(rig.ts, ringGl);

  test::TestScene other;
  auto made = eng::DummyRenderer::make(test::kFont);
  ASSERT_TRUE(made) << made.error().message;
  eng::Renderer& dummy = other.scene.addSystem(std::move(*made));
  // The screen size must match the rig's, since the camera's aspect and the canvas layout depend
  // on it.
  other.scene.input().setScreenSize(Vec2(test::kW, test::kH));
  littleLevel(other, ringDummy);

  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    rig.frame();
    other.step();
    // Stats are read after both scenes have advanced once, so the two sets describe the same
    // frame; they cover that frame alone, not a running total.
    const eng::RenderStats gl = rig.renderer->stats(), counted = dummy.stats();
    EXPECT_EQ(gl.drawCalls, counted.drawCalls);
    EXPECT_EQ(gl.triangles, counted.triangles);
    EXPECT_EQ(gl.bytesUploaded, counted.bytesUploaded);
    EXPECT_EQ(gl.bufferAllocations, counted.bufferAllocations);
    // Frame 0 is exempt because it has to fill the buffers; the later frames can reuse them, as
    // nothing in the level moves.
    if (frame > 0) {
      EXPECT_EQ(gl.bytesUploaded, 0u) << "a still frame sends nothing";
      EXPECT_EQ(gl.bufferAllocations, 0);
    }
  }
  // The comparisons above would also hold if both backends drew nothing, so this sets a floor.
  EXPECT_GE(rig.renderer->stats().drawCalls, 7);
  EXPECT_EQ(rig.gl.error(), 0u);
}

// A phone drops the GL context when the app goes to the background: the renderer forgets its
// names, draws nothing while the context is gone, rebuilds everything in the new one and draws
// the same picture.
TEST(GlBackend, ComesBackFromALostContextWithTheSamePicture) {
  test::GlRig rig;
  SKIP_WITHOUT_GL(rig);
  eng::SpriteImage ring;
  ring.shape = eng::ImageShape::Ring;
  littleLevel(rig.ts, ring);
  rig.frame();
  // This has to be a copy, because the next rig.frame() overwrites rig.rgba.
  const std::vector<std::uint8_t> before = rig.rgba;
  ASSERT_FALSE(before.empty());

  // The renderer is told of the loss before the new context exists, as names from the old one mean
  // nothing there.
  rig.renderer->contextLost();
  ASSERT_TRUE(rig.gl.remake()) << "a second GL context cannot be made here";
  // The scene is stepped without rig.frame(), which would also read the picture back. The new
  // context already exists, but the renderer must stay idle until contextRestored().
  rig.ts.step();
  EXPECT_EQ(rig.renderer->stats().drawCalls, 0) << "nothing is drawn while the context is lost";
  std::vector<std::uint8_t> none;
  int w = 0, h = 0;
  EXPECT_FALSE(rig.renderer->readPixels(none, w, h));

  ASSERT_TRUE(rig.renderer->contextRestored());
  rig.frame();
  EXPECT_EQ(rig.gl.error(), 0u);
  // Equal sizes are required before the loop, which indexes both pictures by the length of the
  // first.
  ASSERT_EQ(rig.rgba.size(), before.size());
  std::size_t differ = 0;
  // The scene is still, so an exact match can be asked for; one total is reported rather than a
  // failure for each byte.
  for (std::size_t i = 0; i < before.size(); ++i) differ += before[i] != rig.rgba[i] ? 1 : 0;
  EXPECT_EQ(differ, 0u) << "bytes that differ from the picture before the loss";
  // A still frame allocates nothing, as the test above checks, so a count over zero shows the
  // buffers were made anew.
  EXPECT_GT(rig.renderer->stats().bufferAllocations, 0) << "the level's batch was sent again";
}

}  // namespace
