#include <gtest/gtest.h>

#include <optional>

#include "engine/render/UiButton.h"
#include "engine/render/UiCanvas.h"
#include "engine/render/UiInput.h"
#include "engine/render/UiRect.h"
#include "tests/support/TestScene.h"

namespace {

using eng::Vec2;

// A 540x960 screen (canvas scale 0.5) with buttons of 200x100 canvas units (100x50 pixels):
//   A centred at (270, 480); B, a later sibling, overlapping A's right half (on top);
//   Inner, a child of Far, drawn over its parent; Off inactive; Dull not interactable;
//   Slid pushed 800 units left (off the screen), as the screens' buttons wait;
//   Veil, not interactable, drawn over the left part of Far and Inner, and Numb, a disabled
//   button, over the right part of B: neither takes the press meant for the button below.
struct Buttons {
  test::TestScene ts;
  std::map<std::string, int> clicks;
  std::map<std::string, eng::GameObject*> objects;

  eng::UiButton& button(const std::string& name, Vec2 pos, eng::GameObject* parent) {
    auto& o = ts.make(name, parent);
    auto& r = o.addComponent<eng::UiRect>();
    r.anchoredPosition = pos;
    r.size = {200.f, 100.f};
    auto& b = o.addComponent<eng::UiButton>();
    b.onClick.add([this, name] { ++clicks[name]; });
    objects[name] = &o;
    return b;
  }

  Buttons() {
    ts.scene.input().setScreenSize({540.f, 960.f});
    auto& canvas = ts.make("Canvas");
    canvas.addComponent<eng::UiCanvas>();
    button("A", {0.f, 0.f}, &canvas);
    button("B", {100.f, 0.f}, &canvas);
    auto& far = button("Far", {0.f, 600.f}, &canvas);
    auto& inner = ts.make("Inner", &far.gameObject());
    auto& ib = inner.addComponent<eng::UiButton>();  // fills its parent
    ib.onClick.add([this] { ++clicks["Inner"]; });
    objects["Inner"] = &inner;
    button("Off", {0.f, -400.f}, &canvas).gameObject().setActive(false);
    button("Dull", {0.f, -600.f}, &canvas).interactable = false;
    button("Slid", {-800.f, 300.f}, &canvas);
    button("Veil", {-120.f, 600.f}, &canvas).interactable = false;
    button("Numb", {200.f, 0.f}, &canvas).setEnabled(false);
    ts.scene.addSystem(std::make_unique<eng::UiInput>());
    ts.awake();
  }

  void mouse(bool down, Vec2 p) {
    ts.scene.input().setMouse(down, p);
    ts.step();
  }
  void tap(Vec2 p) {
    mouse(true, p);
    mouse(false, p);
  }
  int total() const {
    int n = 0;
    for (const auto& [name, c] : clicks) n += c;
    return n;
  }
};

TEST(UiInput, APressAndReleaseClicksTheTopmostButtonUnderThePointer) {
  struct Case {
    const char* what;
    Vec2 press, release;
    const char* clicked;  // nullptr: nothing
  };
  const Case cases[] = {
      {"A alone", {230.f, 480.f}, {230.f, 480.f}, "A"},
      {"where B overlaps A, the later sibling wins", {300.f, 480.f}, {300.f, 480.f}, "B"},
      {"a child over its parent wins", {270.f, 780.f}, {270.f, 780.f}, "Inner"},
      {"moving within the button still clicks", {225.f, 470.f}, {245.f, 495.f}, "A"},
      {"pressed on A, released on B", {230.f, 480.f}, {340.f, 480.f}, nullptr},
      {"pressed on A, released on nothing", {230.f, 480.f}, {50.f, 50.f}, nullptr},
      {"pressed on nothing, released on A", {50.f, 50.f}, {230.f, 480.f}, nullptr},
      {"an inactive button", {270.f, 280.f}, {270.f, 280.f}, nullptr},
      {"a button that is not interactable", {270.f, 180.f}, {270.f, 180.f}, nullptr},
      {"a button that is not interactable over another", {240.f, 780.f}, {240.f, 780.f}, "Inner"},
      {"a disabled button over another", {360.f, 480.f}, {360.f, 480.f}, "B"},
      {"a button slid off the screen, pointer beside it off the screen",
       {-130.f, 630.f},
       {-130.f, 630.f},
       nullptr},
  };
  for (const Case& c : cases) {
    Buttons ui;
    ui.mouse(true, c.press);
    EXPECT_EQ(ui.total(), 0) << c.what << ": nothing clicks on the press";
    ui.mouse(false, c.release);
    if (c.clicked) {
      EXPECT_EQ(ui.total(), 1) << c.what;
      EXPECT_EQ(ui.clicks[c.clicked], 1) << c.what;
    } else {
      EXPECT_EQ(ui.total(), 0) << c.what;
    }
  }
}

TEST(UiInput, ClicksOncePerPressAndOnlyWhatCanStillBeClicked) {
  Buttons ui;
  // Held for many frames, then released: one click.
  ui.mouse(true, {230.f, 480.f});
  for (int i = 0; i < 10; ++i) ui.mouse(true, {230.f, 480.f});
  ui.mouse(false, {230.f, 480.f});
  ui.mouse(false, {230.f, 480.f});
  EXPECT_EQ(ui.clicks["A"], 1);
  // Deactivated or made non-interactable between press and release: no click.
  ui.mouse(true, {230.f, 480.f});
  ui.objects["A"]->setActive(false);
  ui.mouse(false, {230.f, 480.f});
  ui.objects["A"]->setActive(true);
  ui.mouse(true, {230.f, 480.f});
  ui.objects["A"]->getComponent<eng::UiButton>()->interactable = false;
  ui.mouse(false, {230.f, 480.f});
  EXPECT_EQ(ui.clicks["A"], 1);
  // The slid-out button slides back in and can be clicked where it now is.
  ui.objects["Slid"]->getComponent<eng::UiRect>()->anchoredPosition = {0.f, 300.f};
  ui.tap({270.f, 630.f});
  EXPECT_EQ(ui.clicks["Slid"], 1);
  EXPECT_EQ(ui.total(), 2);
}

TEST(UiInput, TheFirstTouchComesBeforeTheMouse) {
  Buttons ui;
  eng::Input& in = ui.ts.scene.input();
  // A touch on A while the mouse rests over B: the touch clicks A when it lifts, even though
  // a lifted touch keeps no position (the last one held stands for it).
  in.setMouse(false, {340.f, 480.f});
  in.setTouch(1, {230.f, 480.f});
  ui.ts.step();
  in.setTouch(0, {0.f, 0.f});
  ui.ts.step();
  EXPECT_EQ(ui.clicks["A"], 1);
  EXPECT_EQ(ui.clicks["B"], 0);
  // The mouse alone, when no finger is down.
  ui.tap({340.f, 480.f});
  EXPECT_EQ(ui.clicks["B"], 1);
}

// A screen's button takes one tap per showing: further taps go to what lies below it (here A,
// under B), and the button takes a tap again once its object has been hidden and shown.
TEST(UiInput, AOncePerShowButtonTakesOneTapUntilItIsShownAgain) {
  Buttons ui;
  ui.objects["B"]->getComponent<eng::UiButton>()->oncePerShow = true;
  const Vec2 overlap(300.f, 480.f);
  ui.tap(overlap);
  ui.tap(overlap);
  ui.tap(overlap);
  EXPECT_EQ(ui.clicks["B"], 1);
  EXPECT_EQ(ui.clicks["A"], 2) << "a spent button does not hide the one below";
  ui.objects["B"]->setActive(false);
  ui.ts.step();
  ui.objects["B"]->setActive(true);
  ui.tap(overlap);
  EXPECT_EQ(ui.clicks["B"], 2);
  // A plain button takes every tap.
  ui.tap({230.f, 480.f});
  ui.tap({230.f, 480.f});
  EXPECT_EQ(ui.clicks["A"], 4);
}

}  // namespace
