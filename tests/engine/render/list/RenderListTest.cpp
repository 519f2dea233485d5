// The render list without a GPU: scenes in, instances, shadows, static batches, quads and the
// view out; and the dummy backend's counts of what a GL backend would draw and send. A program
// of its own: it counts every heap block taken, which a GL driver in the same program would
// spoil.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/DummyRenderer.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderList.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLayout.h"
#include "engine/render/UiCanvas.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiText.h"
#include "engine/render/WorldTextLabel.h"
#include "engine/render/detail/BufferMirror.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TestScene.h"

namespace {

using eng::Color;
using eng::Mat4;
using eng::Shape;
using eng::Vec2;
using eng::Vec3;

const eng::Font& font() {
  static std::unique_ptr<eng::Font> f = [] {
    auto r = eng::Font::load(std::string(CASHLAP_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf");
    if (!r) ADD_FAILURE() << r.error().message;
    return r ? std::move(*r) : nullptr;
  }();
  return *f;
}

const Color kRed{0.9f, 0.3f, 0.2f, 1.f};

// A small scene: a camera looking down at the origin from the south, screen 160 x 240.
struct ListRig {
  test::TestScene ts;
  eng::Camera* cam = nullptr;
  eng::RenderList list;

  explicit ListRig(bool withCamera = true) {
    ts.scene.input().setScreenSize(Vec2(160.f, 240.f));
    if (withCamera) {
      cam = &ts.add<eng::Camera>("Camera");
      cam->transform().setPosition(Vec3(0.f, 10.f, -10.f));
      cam->transform().lookAt(Vec3(0.f));
    }
  }
  eng::Model& model(const char* name, Vec3 pos, std::initializer_list<Shape> shapes,
                    bool isStatic = false, eng::GameObject* parent = nullptr) {
    auto& m = ts.add<eng::Model>(name, parent);
    m.transform().setLocalPosition(pos);
    m.isStatic = isStatic;
    for (Shape s : shapes) {
      eng::ModelPart p;
      p.shape = s;
      p.color = kRed;
      m.parts.push_back(p);
    }
    return m;
  }
  void build() {
    ts.awake();
    list.build(ts.scene, &font());
  }
  std::size_t drawnBatches() const {
    std::size_t n = 0;
    for (const auto& b : list.staticBatches()) n += b.drawn ? 1 : 0;
    return n;
  }
  std::size_t quads(bool ui) const {
    std::size_t n = 0;
    for (const auto& b : list.quadBatches()) n += b.ui == ui ? b.count : 0;
    return n;
  }
};

// Scenes in, the list's contents out, one row per rule.
TEST(RenderList, TurnsEachKindOfDrawableIntoWhatTheBackendDraws) {
  struct Case {
    const char* what;
    std::function<void(ListRig&)> scene;
    bool camera;
    std::size_t boxes, spheres, shadows, batches, worldQuads, uiQuads;
  };
  const Case cases[] = {
      {"nothing but a camera", [](ListRig&) {}, true, 0, 0, 0, 0, 0, 0},
      {"a moving model's parts are instances by shape, its blob a shadow",
       [](ListRig& r) {
         r.model("Car", Vec3(0.f), {Shape::Box, Shape::Sphere, Shape::Box}).shadow = 1.f;
       },
       true, 2, 1, 1, 0, 0, 0},
      {"static models under one level make one batch and no shadow",
       [](ListRig& r) {
         auto& level = r.ts.make("Level");
         r.model("House", Vec3(1.f, 0.f, 0.f), {Shape::Box}, true, &level).shadow = 1.f;
         r.model("Shop", Vec3(-1.f, 0.f, 0.f), {Shape::Box}, true, &level);
       },
       true, 0, 0, 0, 1, 0, 0},
      {"a static model showing a material is drawn as an instance",
       [](ListRig& r) {
         auto* mat = r.ts.scene.assets().add("M", std::make_unique<eng::Material>());
         r.model("Dome", Vec3(0.f), {Shape::Sphere}, true).parts[0].material = mat;
       },
       true, 0, 1, 0, 0, 0, 0},
      {"inactive objects and disabled components are left out",
       [](ListRig& r) {
         r.model("Off", Vec3(0.f), {Shape::Box}).gameObject().setActive(false);
         r.model("Disabled", Vec3(0.f), {Shape::Box}).setEnabled(false);
         r.model("Static", Vec3(0.f), {Shape::Box}, true).gameObject().setActive(false);
       },
       true, 0, 0, 0, 0, 0, 0},
      {"a sprite is one world quad; a transparent one none",
       [](ListRig& r) {
         r.ts.add<eng::Sprite>("Shown");
         r.ts.add<eng::Sprite>("Clear").color.a = 0.f;
       },
       true, 0, 0, 0, 0, 1, 0},
      {"world text is one quad per visible glyph",
       [](ListRig& r) { r.ts.add<eng::WorldTextLabel>("Label").text = "A B"; }, true, 0, 0, 0, 0, 2,
       0},
      {"without a camera the world is not listed, the UI is",
       [](ListRig& r) {
         r.model("Car", Vec3(0.f), {Shape::Box}).shadow = 1.f;
         r.ts.add<eng::Sprite>("Sprite");
         auto& canvas = r.ts.make("Canvas");
         canvas.addComponent<eng::UiCanvas>();
         r.ts.add<eng::UiImage>("Panel", &canvas);
         r.ts.add<eng::UiText>("Text", &canvas).text = "OK";
       },
       false, 0, 0, 0, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListRig r(c.camera);
    c.scene(r);
    r.build();
    EXPECT_EQ(r.list.shapeRange(Shape::Box).count, c.boxes);
    EXPECT_EQ(r.list.shapeRange(Shape::Sphere).count, c.spheres);
    EXPECT_EQ(r.list.instances().size(), c.boxes + c.spheres);
    EXPECT_EQ(r.list.shadows().size(), c.shadows);
    EXPECT_EQ(r.drawnBatches(), c.batches);
    EXPECT_EQ(r.quads(false), c.worldQuads);
    EXPECT_EQ(r.quads(true), c.uiQuads);
    EXPECT_EQ(r.list.quadVertices().size(), 4 * (c.worldQuads + c.uiQuads));
    EXPECT_EQ(r.list.view().hasCamera, c.camera);
  }
}

// Instances of a shape are one range, in creation order, each with its part's world matrix and
// colour (a material's colour read each frame).
TEST(RenderList, InstancesCarryTheirWorldMatrixAndColour) {
  ListRig r;
  auto& a = r.model("A", Vec3(1.f, 0.f, 2.f), {Shape::Box});
  a.parts[0].position = Vec3(0.f, 0.5f, 0.f);
  a.parts[0].size = Vec3(2.f, 1.f, 1.f);
  r.model("B", Vec3(0.f), {Shape::Cone});
  auto& c = r.model("C", Vec3(-3.f, 0.f, 0.f), {Shape::Box});
  auto* mat = r.ts.scene.assets().add("M", std::make_unique<eng::Material>());
  mat->setColor(Color(0.f, 1.f, 0.f, 1.f));
  c.parts[0].material = mat;
  r.build();
  const auto boxes = r.list.shapeRange(Shape::Box);
  ASSERT_EQ(boxes.count, 2u);
  const auto& first = r.list.instances()[boxes.first];
  const Mat4 want = a.transform().localToWorld() * eng::partMatrix(a.parts[0], 0.f);
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) EXPECT_FLOAT_EQ(first.model[col][row], want[col][row]);
  EXPECT_EQ(first.color, kRed);
  EXPECT_EQ(r.list.instances()[boxes.first + 1].color, Color(0.f, 1.f, 0.f, 1.f));
  mat->setColor(Color(0.f, 0.f, 1.f, 1.f));
  r.build();
  EXPECT_EQ(r.list.instances()[r.list.shapeRange(Shape::Box).first + 1].color,
            Color(0.f, 0.f, 1.f, 1.f));
  EXPECT_EQ(r.list.shapeRange(Shape::Cone).count, 1u);
}

// A level's scenery is built once, when it first comes in view, and then follows its level as
// it slides without being built again; a change of its models builds it again.
TEST(RenderList, StaticBatchesAreBuiltWhenTheirLevelComesInViewAndFollowIt) {
  ListRig r;
  auto& levels = r.ts.make("Levels");
  auto& here = r.ts.make("Level1", &levels);
  auto& away = r.ts.make("Level2", &levels);
  away.transform().setLocalPosition(Vec3(400.f, 0.f, 0.f));
  auto& house = r.model("House", Vec3(0.f), {Shape::Box, Shape::Plane}, true, &here);
  r.model("Far", Vec3(0.f), {Shape::Box}, true, &away);
  r.build();
  ASSERT_EQ(r.list.staticBatches().size(), 2u);
  const auto& near = r.list.staticBatches()[0];
  const auto& far = r.list.staticBatches()[1];
  EXPECT_TRUE(near.drawn);
  EXPECT_EQ(near.vertices.size(),
            eng::primitiveMesh(Shape::Box).size() + eng::primitiveMesh(Shape::Plane).size());
  EXPECT_FALSE(far.drawn) << "a level out of view is not built";
  EXPECT_EQ(far.version, 0u);
  const auto version = near.version;

  // The slide: the far level comes to the middle, the near one leaves.
  away.transform().setLocalPosition(Vec3(0.f));
  here.transform().setLocalPosition(Vec3(-40.f, 0.f, 0.f));
  r.build();
  EXPECT_TRUE(far.drawn);
  EXPECT_EQ(far.version, 1u);
  EXPECT_EQ(near.version, version) << "sliding does not build the batch again";
  EXPECT_TRUE(near.drawn);
  EXPECT_EQ(Vec3(near.pose[3]), Vec3(-40.f, 0.f, 0.f));
  // Planes go last, in the anchor's space.
  EXPECT_FLOAT_EQ(near.vertices.back().normal.y, 1.f);

  // Switching a model off takes it out of its batch; a level with none left is not drawn.
  here.transform().setLocalPosition(Vec3(0.f));
  auto& shed = r.model("Shed", Vec3(2.f, 0.f, 0.f), {Shape::Wedge}, true, &here);
  r.list.build(r.ts.scene, &font());
  const std::size_t withShed = near.vertices.size();
  EXPECT_EQ(withShed, eng::primitiveMesh(Shape::Box).size() +
                          eng::primitiveMesh(Shape::Plane).size() +
                          eng::primitiveMesh(Shape::Wedge).size());
  shed.gameObject().setActive(false);
  r.build();
  EXPECT_EQ(near.vertices.size(), withShed - eng::primitiveMesh(Shape::Wedge).size());
  EXPECT_EQ(near.version, version + 2);
  house.gameObject().setActive(false);
  r.build();
  EXPECT_FALSE(near.drawn);
}

// The list finds drawables made after its first frame and forgets destroyed ones, also when a
// destroyed clone's memory comes back as a new clone.
TEST(RenderList, KeepsUpWithObjectsMadeAndDestroyedInPlay) {
  test::TestScene ts;
  auto& renderer = ts.scene.addSystem(std::make_unique<eng::DummyRenderer>());
  ts.scene.input().setScreenSize(Vec2(160.f, 240.f));
  auto& cam = ts.add<eng::Camera>("Camera");
  cam.transform().setPosition(Vec3(0.f, 10.f, -10.f));
  cam.transform().lookAt(Vec3(0.f));
  auto& original = ts.add<eng::Model>("Car");
  original.parts.resize(1);
  ts.step();
  ASSERT_EQ(renderer.list().instances().size(), 1u);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    eng::GameObject& copy = ts.scene.clone(original.gameObject());
    ts.add<eng::Sprite>("Later");
    ts.step();
    EXPECT_EQ(renderer.list().instances().size(), 2u);
    EXPECT_EQ(renderer.list().quadVertices().size(), 4u * static_cast<std::size_t>(round + 1));
    ts.scene.destroy(copy);
    ts.step();  // drawn once more, then destroyed at the end of the frame
    ts.step();
    EXPECT_EQ(renderer.list().instances().size(), 1u);
  }
}

// A crash's jolt moves the drawn view for its 0.45 s, and only the drawn view: the camera's own
// matrix (which picking uses) stays put.
TEST(RenderList, TheJoltOfACrashShakesTheDrawnViewOnlyWhileItIsYoung) {
  ListRig r;
  auto& fx = r.ts.add<eng::ParticleEffect>("Crash");
  fx.shake = 0.5f;
  fx.count = 0;
  r.ts.awake();
  r.ts.step();
  const Mat4 still = r.cam->viewProjection(Vec2(160.f, 240.f));
  fx.play();
  r.ts.step(3);
  r.list.build(r.ts.scene, &font());
  EXPECT_GT(r.list.view().shake, 0.f);
  EXPECT_NE(r.list.view().viewProj, still);
  EXPECT_EQ(r.cam->viewProjection(Vec2(160.f, 240.f)), still);
  r.ts.simulate(eng::RenderList::kShakeSeconds);
  r.list.build(r.ts.scene, &font());
  EXPECT_EQ(r.list.view().shake, 0.f);
  EXPECT_EQ(r.list.view().viewProj, still);
}

// World text is set by the same layout as UI text: in a box of no size at its object, on the
// camera's right and up axes.
TEST(RenderList, WorldTextIsTheSharedLayoutStoodUpFacingTheCamera) {
  ListRig r;
  auto& label = r.ts.add<eng::WorldTextLabel>("Label");
  label.text = "Cash\nLap";
  label.size = 2.f;
  label.alignment = eng::TextAlignment::BottomRight;
  label.transform().setPosition(Vec3(1.f, 2.f, 3.f));
  r.build();
  std::vector<eng::GlyphQuad> want, scratch;
  eng::layoutText(font(), label.text, 2.f, label.alignment, eng::Rect{Vec2(0.f), Vec2(0.f)}, want,
                  scratch);
  ASSERT_EQ(r.list.quadVertices().size(), want.size() * 4);
  const auto& v = r.list.view();
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Vec3 bottomLeft =
        Vec3(1.f, 2.f, 3.f) + v.right * want[i].pos.min.x + v.up * want[i].pos.min.y;
    const Vec3 got = r.list.quadVertices()[i * 4].pos;
    EXPECT_NEAR(glm::length(got - bottomLeft), 0.f, 1e-4f) << i;
  }
  // Bottom-right aligned: the text ends at its object, above it.
  float maxX = -1e9f, minY = 1e9f;
  for (const auto& g : want) {
    maxX = std::max(maxX, g.pos.max.x);
    minY = std::min(minY, g.pos.min.y);
  }
  EXPECT_NEAR(maxX, 0.f, 0.3f);
  EXPECT_GT(minY, -0.6f);
}

// The one layout, for every alignment: text set in a box lies where the same text set at the
// box's anchor point of that alignment lies.
TEST(TextLayout, AlignsToTheSamePointInABoxAsAtThatPoint) {
  const eng::Rect box{Vec2(10.f, 20.f), Vec2(110.f, 70.f)};
  for (int a = 0; a < 9; ++a) {
    SCOPED_TRACE(a);
    const auto alignment = static_cast<eng::TextAlignment>(a);
    const float ax = a % 3 == 0 ? box.min.x : (a % 3 == 1 ? box.center().x : box.max.x);
    const float ay = a / 3 == 0 ? box.max.y : (a / 3 == 1 ? box.center().y : box.min.y);
    std::vector<eng::GlyphQuad> inBox, atPoint, scratch;
    eng::layoutText(font(), "Lap 3\n$120", 18.f, alignment, box, inBox, scratch);
    eng::layoutText(font(), "Lap 3\n$120", 18.f, alignment, eng::Rect{Vec2(ax, ay), Vec2(ax, ay)},
                    atPoint, scratch);
    ASSERT_EQ(inBox.size(), 8u);
    ASSERT_EQ(inBox.size(), atPoint.size());
    for (std::size_t i = 0; i < inBox.size(); ++i) {
      EXPECT_NEAR(inBox[i].pos.min.x, atPoint[i].pos.min.x, 1e-3f);
      EXPECT_NEAR(inBox[i].pos.min.y, atPoint[i].pos.min.y, 1e-3f);
    }
  }
}

// The main camera: the first active and enabled camera in creation order.
TEST(Camera, TheMainCameraIsTheFirstActiveAndEnabledOne) {
  struct Case {
    const char* what;
    bool firstActive, firstEnabled, secondActive;
    int want;  // 0 none, 1 first, 2 second
  };
  const Case cases[] = {
      {"both on: the first", true, true, true, 1},
      {"first inactive: the second", false, true, true, 2},
      {"first disabled: the second", true, false, true, 2},
      {"none on: none", false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestScene ts;
    auto& first = ts.add<eng::Camera>("First");
    auto& second = ts.add<eng::Camera>("Second");
    first.gameObject().setActive(c.firstActive);
    first.setEnabled(c.firstEnabled);
    second.gameObject().setActive(c.secondActive);
    ts.awake();
    eng::Camera* want = c.want == 0 ? nullptr : (c.want == 1 ? &first : &second);
    EXPECT_EQ(eng::mainCamera(ts.scene), want);
    eng::Camera* both[] = {&first, &second};
    EXPECT_EQ(eng::firstActiveCamera(both), want);
  }
}

// Only the ranges that changed are sent, in runs; a gap of unchanged blocks is bridged when
// short.
TEST(BufferMirror, SendsOnlyTheBlocksThatChanged) {
  using eng::detail::BufferMirror;
  constexpr std::size_t kB = BufferMirror::kBlock;
  struct Send {
    std::size_t at, bytes;
    bool operator==(const Send&) const = default;
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> change;
    std::size_t size;
    std::vector<Send> want;
  };
  const Case cases[] = {
      {"nothing changed", [](auto&) {}, 16 * kB, {}},
      {"one byte", [](auto& d) { d[5 * kB + 3] ^= 1; }, 16 * kB, {{5 * kB, kB}}},
      {"two bytes far apart",
       [](auto& d) {
         d[1] ^= 1;
         d[12 * kB] ^= 1;
       },
       16 * kB,
       {{0, kB}, {12 * kB, kB}}},
      {"two bytes two blocks apart: one run",
       [](auto& d) {
         d[4 * kB] ^= 1;
         d[7 * kB] ^= 1;
       },
       16 * kB,
       {{4 * kB, 4 * kB}}},
      {"grown by half a block: the new tail", [](auto&) {}, 16 * kB + kB / 2, {{16 * kB, kB / 2}}},
      {"shrunk: nothing", [](auto&) {}, 10 * kB, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BufferMirror mirror(64 * kB);
    std::vector<std::uint8_t> data(32 * kB);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<Send> sent;
    auto record = [&](std::size_t at, std::size_t n) { sent.push_back({at, n}); };
    EXPECT_EQ(mirror.update(data.data(), 16 * kB, record), 16 * kB) << "a new buffer: all of it";
    sent.clear();
    c.change(data);
    std::size_t total = 0;
    for (const Send& s : c.want) total += s.bytes;
    EXPECT_EQ(mirror.update(data.data(), c.size, record), total);
    EXPECT_EQ(sent, c.want);
    sent.clear();
    mirror.invalidate();
    EXPECT_EQ(mirror.update(data.data(), c.size, record), c.size) << "after a loss: all of it";
  }
}

// A busy little level drawn by the dummy backend: still frames send nothing; a moving car sends
// about its own instances; the first frame allocates, the next ones nothing at all.
TEST(DummyRenderer, SteadyFramesSendOnlyWhatMovedAndAllocateNothing) {
  test::TestScene ts;
  auto made =
      eng::DummyRenderer::make(std::string(CASHLAP_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf");
  ASSERT_TRUE(made) << made.error().message;
  eng::DummyRenderer& renderer = ts.scene.addSystem(std::move(*made));
  ts.scene.input().setScreenSize(Vec2(540.f, 960.f));
  auto& cam = ts.add<eng::Camera>("Camera");
  cam.transform().setPosition(Vec3(0.f, 20.f, -15.f));
  cam.transform().lookAt(Vec3(0.f));
  auto& level = ts.make("Level");
  for (int i = 0; i < 20; ++i) {
    auto& m = ts.add<eng::Model>("House", &level);
    m.isStatic = true;
    m.transform().setLocalPosition(
        Vec3(static_cast<float>(i % 5) * 3.f - 6.f, 0.f, static_cast<float>(i / 5) * 3.f - 4.f));
    m.parts.resize(3);
  }
  std::vector<eng::Model*> cars;
  for (int i = 0; i < 40; ++i) {
    auto& m = ts.add<eng::Model>("Car");
    m.transform().setPosition(
        Vec3(static_cast<float>(i % 8) - 4.f, 0.f, static_cast<float>(i / 8)));
    m.parts.resize(6);
    m.shadow = 1.f;
    cars.push_back(&m);
  }
  auto& canvas = ts.make("Canvas");
  canvas.addComponent<eng::UiCanvas>();
  ts.add<eng::UiImage>("Panel", &canvas);
  ts.add<eng::UiText>("Clock", &canvas).text = "0:42";
  ts.add<eng::WorldTextLabel>("Cash").text = "CASH!";
  ts.step();
  const auto first = renderer.stats();
  EXPECT_EQ(first.bufferAllocations, 1) << "the level's batch, once";
  EXPECT_GT(first.bytesUploaded, 40u * 6u * sizeof(eng::RenderInstance));
  EXPECT_EQ(first.drawCalls, 1 + 1 + 1 + 1 + 2)
      << "the batch, the boxes, the shadows, the world text, the UI's panel and its text";

  ts.step();
  EXPECT_EQ(renderer.stats().bytesUploaded, 0u) << "a still frame sends nothing";
  EXPECT_EQ(renderer.stats().bufferAllocations, 0);
  EXPECT_EQ(renderer.stats().drawCalls, first.drawCalls);

  const std::uint64_t before = test::allocations();
  for (int i = 0; i < 30; ++i) {
    cars[5]->transform().setPosition(Vec3(0.1f * static_cast<float>(i), 0.f, -3.f));
    ts.step();
    EXPECT_LE(renderer.stats().bytesUploaded, 2 * eng::detail::BufferMirror::kBlock + 2 * 512u)
        << "one car's six parts and its shadow";
    EXPECT_GT(renderer.stats().bytesUploaded, 0u);
  }
  EXPECT_EQ(test::allocations() - before, 0u) << "heap blocks taken by 30 steady frames";

  // After a lost context everything is sent again.
  renderer.contextLost();
  ts.step();
  EXPECT_EQ(renderer.stats().drawCalls, 0) << "nothing is drawn while the context is lost";
  ASSERT_TRUE(renderer.contextRestored());
  ts.step();
  EXPECT_EQ(renderer.stats().bufferAllocations, 1);
  EXPECT_GE(renderer.stats().bytesUploaded, first.bytesUploaded);
}

}  // namespace
