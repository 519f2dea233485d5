/*
 * Builds small UI scenes in memory, or from scene text, and checks the quads that a draw list
 * makes of them: which objects appear, in what order, where and in what colours. Tests set the
 * screen size and components first, then call build with a scene and a font, or null for no text,
 * and read quads(). Each build replaces the earlier result, so one list can be rebuilt after the
 * scene changes. Expected rectangles are in screen pixels with y growing upward.
 */
#include <gtest/gtest.h>

#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteImage.h"
#include "engine/render/TextLabel.h"
#include "engine/render/UiCanvas.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiSafeArea.h"
#include "tests/support/TestScene.h"

namespace {

using eng::Rect;
using eng::UiQuad;
using eng::Vec2;

// The lambda runs on the first call only, so the font file is read once and every later call hands
// back the same object.
const eng::Font& font() {
  static std::unique_ptr<eng::Font> f = [] {
    auto r = eng::Font::load(std::string(CASHLAP_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf");
    if (!r) ADD_FAILURE() << r.error().message;
    return r ? std::move(*r) : nullptr;
  }();
  return *f;
}

// Adds the layout component and fills in all five values, in canvas units except for the anchors
// and pivot, which are fractions. With equal anchors the size is the whole size; with anchors
// apart it is added to the span between them, so a negative value insets.
eng::UiRect& rectOn(eng::GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos,
                    Vec2 size) {
  auto& r = o.addComponent<eng::UiRect>();
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.pivot = pivot;
  r.anchoredPosition = pos;
  r.size = size;
  return r;
}

// Allows a thousandth of a pixel for rounding in the layout arithmetic. The label tells apart
// several rectangles checked in one test.
void expectRect(const Rect& got, const Rect& want, const char* what) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-3f) << what;
  EXPECT_NEAR(got.min.y, want.min.y, 1e-3f) << what;
  EXPECT_NEAR(got.max.x, want.max.x, 1e-3f) << what;
  EXPECT_NEAR(got.max.y, want.max.y, 1e-3f) << what;
}

// A phone-shaped screen with a notch: a canvas, a safe area, a top bar stretched across the
// safe area's top, a picture centred in the bar, a hidden panel, a disabled image, and two
// pictures outside any active canvas.
struct PhoneUi {
  test::TestScene ts;
  eng::SpriteImage star;
  eng::GameObject* canvas = nullptr;
  eng::GameObject* hidden = nullptr;
  eng::UiImage* bar = nullptr;
  eng::UiImage* badge = nullptr;

  // The order of the make calls matters: siblings are drawn in the order they were created, so
  // Bar, Hidden and Off must stay in this sequence under Safe for the tests to find quads by
  // index.
  PhoneUi() {
    star.shape = eng::ImageShape::Star;
    // Half green here and half red in the badge's own colour make the product (0.5, 0.5, 1, 1),
    // which neither factor alone could give.
    star.tint = eng::Color(1.f, 0.5f, 1.f, 1.f);
    ts.scene.input().setScreenSize({1080.f, 2340.f});
    // With y upward, this leaves 60 pixels free at the bottom and 2340 - 2250 = 90 at the top.
    ts.scene.input().setSafeArea({Vec2(0.f, 60.f), Vec2(1080.f, 2250.f)});
    canvas = &ts.make("Canvas");
    canvas->addComponent<eng::UiCanvas>();
    auto& safe = ts.make("Safe", canvas);
    safe.addComponent<eng::UiSafeArea>();
    auto& barObj = ts.make("Bar", &safe);
    rectOn(barObj, {0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, -20.f}, {-40.f, 200.f});
    bar = &barObj.addComponent<eng::UiImage>();
    bar->color = eng::Color(0.f, 0.f, 1.f, 1.f);
    auto& badgeObj = ts.make("Badge", &barObj);
    rectOn(badgeObj, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0.f, 0.f}, {100.f, 100.f});
    badge = &badgeObj.addComponent<eng::UiImage>();
    badge->sprite = &star;
    badge->color = eng::Color(0.5f, 1.f, 1.f, 1.f);
    hidden = &ts.make("Hidden", &safe);
    hidden->addComponent<eng::UiImage>();
    hidden->setActive(false);
    // Here the object is active and only its component is disabled, the other way round from
    // Hidden, so both switches are covered.
    auto& off = ts.make("Off", &safe);
    off.addComponent<eng::UiImage>().setEnabled(false);
    ts.add<eng::UiImage>("NotInACanvas");
    auto& other = ts.make("OtherCanvas");
    other.addComponent<eng::UiCanvas>();
    // This picture is active itself; it must be left out because its parent is switched off below.
    ts.add<eng::UiImage>("UnderInactiveCanvas", &other);
    other.setActive(false);
    ts.awake();
  }
};

TEST(UiDrawList, ListsActivePicturesInHierarchyOrderWhereTheLayoutPutsThem) {
  PhoneUi ui;
  eng::UiDrawList list;
  list.build(ui.ts.scene, nullptr);
  ASSERT_EQ(list.quads().size(), 2u);
  const UiQuad& bar = list.quads()[0];
  const UiQuad& badge = list.quads()[1];
  // Canvas scale on 1080x2340: min(1080/1080, 2340/1920) = 1. The bar spans the safe area's
  // width less 20 a side and hangs 20 below its top.
  expectRect(bar.rect, {Vec2(20.f, 2030.f), Vec2(1060.f, 2230.f)}, "bar");
  EXPECT_EQ(bar.source, UiQuad::Source::Solid);
  EXPECT_EQ(bar.color, eng::Color(0.f, 0.f, 1.f, 1.f));
  // The bar's centre is ((20 + 1060) / 2, (2030 + 2230) / 2) = (540, 2130), and the badge reaches
  // 50 to each side of it.
  expectRect(badge.rect, {Vec2(490.f, 2080.f), Vec2(590.f, 2180.f)}, "badge");
  EXPECT_EQ(badge.source, UiQuad::Source::Image);
  EXPECT_EQ(badge.image, &ui.star);
  EXPECT_EQ(badge.color, eng::Color(0.5f, 0.5f, 1.f, 1.f)) << "colour times the image's tint";
  EXPECT_EQ(badge.uv, (Rect{Vec2(0.f), Vec2(1.f)}));

  // Shown again, the hidden panel comes after the bar's subtree (a later sibling, on top); on
  // the default 540x960 screen every length halves and the safe area is the whole screen.
  ui.hidden->setActive(true);
  ui.ts.scene.input().setScreenSize({540.f, 960.f});
  ui.ts.scene.input().setSafeArea({});
  list.build(ui.ts.scene, nullptr);
  ASSERT_EQ(list.quads().size(), 3u);
  // At scale 0.5 the bar's width is 540 - 40 * 0.5 = 520, its top 960 - 20 * 0.5 = 950 and its
  // height 200 * 0.5 = 100.
  expectRect(list.quads()[0].rect, {Vec2(10.f, 850.f), Vec2(530.f, 950.f)}, "bar at 540x960");
  expectRect(list.quads()[1].rect, {Vec2(245.f, 875.f), Vec2(295.f, 925.f)}, "badge");
  expectRect(list.quads()[2].rect, {Vec2(0.f), Vec2(540.f, 960.f)},
             "an object without a UiRect fills its parent");

  // Faded out, the bar is left out; its child still shows.
  ui.bar->color.a = 0.f;
  list.build(ui.ts.scene, nullptr);
  ASSERT_EQ(list.quads().size(), 2u);
  // The two quads left are the badge and the reshown panel. The badge moves up to index 0, since
  // alpha zero drops a picture's own quad without affecting its children.
  EXPECT_EQ(list.quads()[0].image, &ui.star);
}

// The first build grows the quad buffer; the three that follow must fit in it. An unchanged data
// pointer shows that the vector was not reallocated, and an unchanged size that the quads were
// replaced, not appended. The label brings glyph quads in beside the pictures.
TEST(UiDrawList, AllocatesNothingOnceWarm) {
  PhoneUi ui;
  auto& label = ui.ts.make("Label", ui.canvas).addComponent<eng::UiText>();
  label.text = "1234 $";
  eng::UiDrawList list;
  list.build(ui.ts.scene, &font());
  const auto* data = list.quads().data();
  const std::size_t n = list.quads().size();
  for (int i = 0; i < 3; ++i) list.build(ui.ts.scene, &font());
  EXPECT_EQ(list.quads().data(), data);
  EXPECT_EQ(list.quads().size(), n);
}

// The union of a list's glyph rectangles.
Rect inkBox(const std::vector<UiQuad>& quads) {
  // Starting inside out lets the first glyph set both corners. With no glyphs the box stays
  // inverted, so callers check that there are some first.
  Rect box{Vec2(1e9f), Vec2(-1e9f)};
  for (const UiQuad& q : quads) {
    if (q.source != UiQuad::Source::Glyph) continue;
    box.min = glm::min(box.min, q.rect.min);
    box.max = glm::max(box.max, q.rect.max);
  }
  return box;
}

TEST(UiDrawList, AlignsTextInItsRectangle) {
  using A = eng::TextAlignment;
  struct Case {
    A alignment;
    int horizontal;  // -1 left, 0 centre, 1 right
    int vertical;    // 1 top, 0 middle, -1 bottom
  };
  const Case cases[] = {
      {A::TopLeft, -1, 1},     {A::Top, 0, 1},     {A::TopRight, 1, 1},
      {A::Left, -1, 0},        {A::Center, 0, 0},  {A::Right, 1, 0},
      {A::BottomLeft, -1, -1}, {A::Bottom, 0, -1}, {A::BottomRight, 1, -1},
  };
  // On a 1080x1920 screen the canvas scale is 1, so these canvas units are also pixels. The box is
  // 800x400, far larger than the text, which keeps the nine alignments well apart.
  const Rect box{Vec2(100.f, 200.f), Vec2(900.f, 600.f)};
  const float size = 80.f;
  for (const Case& c : cases) {
    // A fresh scene for each case, so no label from an earlier one adds quads.
    test::TestScene ts;
    ts.scene.input().setScreenSize({1080.f, 1920.f});
    auto& canvas = ts.make("Canvas");
    canvas.addComponent<eng::UiCanvas>();
    auto& obj = ts.make("Label", &canvas);
    // With anchors and pivot all at the canvas' bottom-left corner, position and size reproduce
    // the box exactly.
    rectOn(obj, Vec2(0.f), Vec2(0.f), Vec2(0.f), box.min, box.size());
    auto& label = obj.addComponent<eng::UiTextLabel>();
    label.text = "HELLO";
    label.size = size;
    label.alignment = c.alignment;
    label.color = eng::Color(1.f, 0.f, 0.f, 0.5f);
    label.outlineColor = eng::Color(0.f, 1.f, 0.f, 1.f);
    label.outlineWidth = 3.f;
    ts.awake();
    eng::UiDrawList list;
    list.build(ts.scene, &font());
    // One quad for each letter of HELLO. The assertion also guarantees that the ink box below is
    // not the inverted start value.
    ASSERT_EQ(list.quads().size(), 5u);
    for (const UiQuad& q : list.quads()) {
      EXPECT_EQ(q.source, UiQuad::Source::Glyph);
      EXPECT_EQ(q.color, label.color);
      // The outline's own alpha of 1 is multiplied by the text's 0.5.
      EXPECT_EQ(q.outline, eng::Color(0.f, 1.f, 0.f, 0.5f)) << "fading with the text";
      EXPECT_EQ(q.outlineWidth, 1.f) << "clamped to the atlas' range";
    }
    const Rect ink = inkBox(list.quads());
    // At size 80 this is 24 pixels of slack for an edge that should touch the box.
    const float near = 0.3f * size;  // bearings, the field's padding, the ascent above caps
    const int a = static_cast<int>(c.alignment);
    switch (c.horizontal) {
      case -1:
        EXPECT_NEAR(ink.min.x, box.min.x, near) << a;
        break;
      case 0:
        EXPECT_NEAR(ink.center().x, box.center().x, 2.f) << a;
        break;
      default:
        EXPECT_NEAR(ink.max.x, box.max.x, near) << a;
        break;
    }
    switch (c.vertical) {
      case 1:
        EXPECT_NEAR(ink.max.y, box.max.y, near) << a;
        break;
      case 0:
        // Looser than the 2 pixels allowed across, because capitals do not fill the line's height
        // evenly: 0.15 * 80 = 12.
        EXPECT_NEAR(ink.center().y, box.center().y, 0.15f * size) << a;
        break;
      default:
        EXPECT_NEAR(ink.min.y, box.min.y, near) << a;
        break;
    }
    // Whatever the alignment, ink may stick out of the sides by 12 pixels at most.
    EXPECT_GE(ink.min.x, box.min.x - 0.15f * size) << a;
    EXPECT_LE(ink.max.x, box.max.x + 0.15f * size) << a;
  }
}

TEST(UiDrawList, SetsEachLineBelowTheLastAndSkipsTextWithoutAFont) {
  test::TestScene ts;
  ts.scene.input().setScreenSize({1080.f, 1920.f});
  auto& canvas = ts.make("Canvas");
  canvas.addComponent<eng::UiCanvas>();
  auto& label = ts.make("Label", &canvas).addComponent<eng::UiText>();
  // The same letter twice has the same offsets within its line, so the two quads differ by the
  // line step alone. The newline itself makes no quad, hence two in all.
  label.text = "A\nA";
  label.size = 60.f;
  label.alignment = eng::TextAlignment::TopLeft;
  ts.awake();
  eng::UiDrawList list;
  list.build(ts.scene, &font());
  ASSERT_EQ(list.quads().size(), 2u);
  const Rect first = list.quads()[0].rect, second = list.quads()[1].rect;
  EXPECT_FLOAT_EQ(first.min.x, second.min.x);
  // First minus second is positive because y grows upward and the second line lies lower.
  EXPECT_NEAR(first.min.y - second.min.y, font().lineHeight(60.f), 1e-3f);
  list.build(ts.scene, nullptr);
  EXPECT_TRUE(list.quads().empty());
}

}  // namespace

namespace {

TEST(UiRect, SceneFilesGiveOneAnchorOrTwo) {
  // The component types must be registered before the loader meets their names in the text.
  eng::registerEngineComponents();
  auto scene = eng::loadSceneText(R"({"format": 1, "objects": [
    {"name": "Canvas", "components": [{"type": "UiCanvas",
                                       "fields": {"referenceResolution": [540, 960]}}],
     "children": [
      {"name": "Corner", "components": [{"type": "UiRect", "fields": {
         "anchor": [0, 1], "pivot": [0, 1], "size": [100, 50]}}]},
      {"name": "Bar", "components": [{"type": "UiRect", "fields": {
         "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "size": [0, 80]}}]},
      {"name": "Mixed", "components": [{"type": "UiRect", "fields": {
         "anchor": [0.5, 0.5], "anchorMax": [1, 1]}}]}]}]})",
                                  "ui.json");
  ASSERT_TRUE(scene) << scene.error().message;
  auto rect = [&](const char* path) { return (*scene)->find(path)->getComponent<eng::UiRect>(); };
  EXPECT_EQ(rect("/Canvas/Corner")->anchorMin, Vec2(0.f, 1.f));
  EXPECT_EQ(rect("/Canvas/Corner")->anchorMax, Vec2(0.f, 1.f));
  EXPECT_EQ(rect("/Canvas/Bar")->anchorMin, Vec2(0.f, 0.f));
  EXPECT_EQ(rect("/Canvas/Bar")->anchorMax, Vec2(1.f, 0.f));
  // The single anchor sets both corners and anchorMax then replaces one of them, so the minimum
  // keeps 0.5.
  EXPECT_EQ(rect("/Canvas/Mixed")->anchorMin, Vec2(0.5f));
  EXPECT_EQ(rect("/Canvas/Mixed")->anchorMax, Vec2(1.f)) << "the explicit anchor wins";
  // Placed on the default screen (540x960, scale 1 for this canvas).
  (*scene)->find("/Canvas/Corner")->addComponent<eng::UiImage>();
  (*scene)->find("/Canvas/Bar")->addComponent<eng::UiImage>();
  eng::UiDrawList list;
  list.build(**scene, nullptr);
  // Mixed has a UiRect but no picture, so it adds no quad.
  ASSERT_EQ(list.quads().size(), 2u);
  // Anchor and pivot are both top-left, so the 100x50 rectangle hangs from (0, 960) down to y =
  // 910.
  expectRect(list.quads()[0].rect, {Vec2(0.f, 910.f), Vec2(100.f, 960.f)}, "corner");
  expectRect(list.quads()[1].rect, {Vec2(0.f, 0.f), Vec2(540.f, 80.f)}, "bar");
}

}  // namespace
