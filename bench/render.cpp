// The GL renderer on a busy level at 540x960 in an offscreen context (llvmpipe here), beside a
// bare clear-and-present loop in the same run. The level: a ground, roads with lane marks and
// sidewalks, a dozen buildings with roofs and windows, the route's dashes (all static), eight
// vehicles driving, twenty walking pedestrians and two running runners with blob shadows, the
// push button, money rain, smoke and stars, world text and a HUD of panels and text.
//
// Each loop waits for the frame to be finished (glFinish) after presenting it: an offscreen
// surface's present does not wait for the drawing, a window's does.
//
// Counters: draw calls and triangles per frame, heap allocations per frame after warm-up (all
// of the process, and those inside the GL's buffer calls), buffer allocations and bytes
// uploaded per frame as the GL saw them. The same file builds against an older renderer
// without a render list (the dummy backend's benchmark is then left out), for before/after
// figures.
// With CASHLAP_RENDER_PNG=path the last frame drawn is also written there as a PNG.
#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#if __has_include("engine/render/DummyRenderer.h")
#define CASHLAP_RENDER_LIST 1
#include "engine/render/DummyRenderer.h"
#endif
#include "engine/render/GlRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteImage.h"
#include "engine/render/TextLabel.h"
#include "engine/render/UiCanvas.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiText.h"
#include "engine/render/UiTextLabel.h"
#include "engine/render/WorldTextLabel.h"
#include "engine/scene/Scene.h"
#include "game/flow/GameStatus.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Root.h"
#include "game/hud/UiManager.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/BundledScene.h"
#include "tests/support/GlContext.h"

namespace {

using eng::Color;
using eng::Model;
using eng::ModelPart;
using eng::PoseSlot;
using eng::Shape;
using eng::Vec2;
using eng::Vec3;

// Builds a small town from coloured primitive parts and times whole scene frames on it, with a GL
// renderer and without one, beside a bare present loop and the cost of creating a renderer. The
// constructor of the scene holder assembles the objects, wakes the scene and then starts the
// particle effects; after that a benchmark only has to call scene.frame(). Movement depends on
// scene time alone, so the motion is the same in each run. The GL benchmarks share one context,
// which they must check with ok() before use. The renderer joins the scene as a system, so drawing
// happens inside scene.frame().
constexpr int kWidth = 540, kHeight = 960;

// Takes 0xRRGGBB with the alpha apart: 0xF4F1E8 becomes 244/255, 241/255, 232/255. An alpha inside
// the number would be masked away.
Color hex(unsigned rgb, float a = 1.f) {
  return Color(static_cast<float>((rgb >> 16) & 255) / 255.f,
               static_cast<float>((rgb >> 8) & 255) / 255.f, static_cast<float>(rgb & 255) / 255.f,
               a);
}
// Scales only the colour channels; alpha is kept, so a translucent colour stays as translucent as
// it was.
Color darker(Color c, float k = 0.8f) {
  return Color(Vec3(c) * k, c.a);
}

// Rotation and material keep their defaults here; callers that need them (car wheels, the button's
// dome) set them on the returned copy before pushing it.
ModelPart part(Shape s, Vec3 pos, Vec3 size, Color c, PoseSlot pose = PoseSlot::None) {
  ModelPart p;
  p.shape = s;
  p.position = pos;
  p.size = size;
  p.color = c;
  p.pose = pose;
  return p;
}

// Drives its object back and forth along X (vehicles) or walks it in a circle (pedestrians).
class Mover : public eng::ComponentT<Mover> {
 public:
  // The meaning depends on the mode. On a straight drive it is the starting x, the height and the
  // lane's z. On a circle x and z are the centre and y is a starting angle in radians, not a
  // height.
  Vec3 start{0.f};
  float speed = 4.f;
  // Length of the straight stretch before the position wraps; on a circle a tenth of it is the
  // radius.
  float span = 20.f;
  bool circle = false;
  void update() override {
    const float t = static_cast<float>(time());
    if (circle) {
      // The turn rate is speed / span, so speed is not the ground speed here. A walker with speed
      // 1 and span 12 turns 1/12 radian per second on a radius of 1.2, a lap of about 75 s; the
      // runner with speed 4 needs about 19 s.
      const float a = t * speed / span + start.y;
      // Height is fixed at 0 because start.y has already been used as the angle.
      transform().setPosition(
          Vec3(start.x + std::cos(a) * span * 0.1f, 0.f, start.z + std::sin(a) * span * 0.1f));
      // The angle grows from +X towards +Z, the opposite sense to a right-handed turn about Y,
      // hence the minus sign.
      transform().setEulerAngles(Vec3(0.f, -glm::degrees(a), 0.f));
      return;
    }
    // Adding half a span before the remainder and taking it off afterwards centres the range on 0.
    // With speed 5, span 40 and start.x -13 the first value is fmod(7, 40) - 20 = -13; after 6.6 s
    // the sum reaches 40 and x jumps from 20 to -20.
    const float x = std::fmod(t * speed + start.x + span * 0.5f, span) - span * 0.5f;
    transform().setPosition(Vec3(speed > 0.f ? x : -x, start.y, start.z));
  }
};

// Holds the scene and everything in it. The camera pointer and the references returned by the
// helpers point into the scene, so they must not outlive it.
struct Busy {
  eng::Scene scene;
  eng::Camera* camera = nullptr;

  // The position is local to the parent, so a child such as the button's dome is placed relative
  // to its base.
  eng::GameObject& object(const char* name, Vec3 pos, eng::GameObject* parent = nullptr) {
    auto& o = scene.createObject(name, parent);
    o.transform().setLocalPosition(pos);
    return o;
  }
  // Whatever gets a Mover must pass false for isStatic, as vehicles and people do. A shadow of 0
  // is the default, used by the scenery.
  Model& model(eng::GameObject& o, bool isStatic, float shadow = 0.f) {
    auto& m = o.addComponent<Model>();
    m.isStatic = isStatic;
    m.shadow = shadow;
    return m;
  }

  void level() {
    auto& root = object("Level", Vec3(0.f));
    auto& ground = model(object("Ground", Vec3(0.f), &root), true);
    ground.parts.push_back(part(Shape::Plane, Vec3(0.f), Vec3(60.f, 1.f, 80.f), hex(0xA8D5A2)));
    // Two roads crossing, with sidewalks and lane marks.
    auto& roads = model(object("Roads", Vec3(0.f), &root), true);
    for (float z : {-2.f, 10.f}) {
      roads.parts.push_back(
          part(Shape::Box, Vec3(0.f, 0.02f, z), Vec3(60.f, 0.04f, 4.f), hex(0x5B6270)));
      // The slab is 4 deep and each sidewalk 1.2, so an offset of 2.6 puts the inner edge at 2.0,
      // exactly on the road's edge.
      for (float s : {-2.6f, 2.6f})
        roads.parts.push_back(
            part(Shape::Box, Vec3(0.f, 0.06f, z + s), Vec3(60.f, 0.12f, 1.2f), hex(0xD9D4C7)));
      // Gives 29 marks from x = -28 to 28. They span heights 0.04 to 0.06 and so rest on the
      // road's top at 0.04.
      for (int i = -14; i <= 14; ++i)
        roads.parts.push_back(part(Shape::Box, Vec3(static_cast<float>(i) * 2.f, 0.05f, z),
                                   Vec3(1.f, 0.02f, 0.16f), hex(0xF4F1E8)));
    }
    // Its top is at 0.05, slightly above the 0.04 of the roads it crosses; equal heights would put
    // two faces in one plane and make them flicker.
    roads.parts.push_back(
        part(Shape::Box, Vec3(-6.f, 0.03f, 4.f), Vec3(4.f, 0.04f, 40.f), hex(0x5B6270)));
    // The route's dashes around the block.
    auto& route = model(object("Route", Vec3(0.f), &root), true);
    for (int i = 0; i < 12; ++i) {
      const float x = -4.f + static_cast<float>(i) * 1.4f;
      route.parts.push_back(
          part(Shape::Box, Vec3(x, 0.08f, 0.8f), Vec3(0.7f, 0.02f, 0.25f), hex(0xFFD84D)));
      route.parts.push_back(
          part(Shape::Box, Vec3(x, 0.08f, 8.8f), Vec3(0.7f, 0.02f, 0.25f), hex(0xFFD84D)));
    }
    // Buildings: a body, a darker roof and a row of window slabs.
    const unsigned colours[] = {0xF2C6A0, 0xE8A798, 0xB8C7E0, 0xF5E1A4};
    // Counts only the buildings placed: the skips below come before the increment, so they leave
    // no gap in the colour cycle.
    int n = 0;
    for (float z : {-9.f, 4.5f, 17.f})
      for (float x : {-15.f, -10.f, 0.f, 5.f, 10.f, 15.f}) {
        if (z == 4.5f && x > -6.f && x < 8.f) continue;  // the money-rain square
        // The button's base covers z from -8 to -5 and a building here would cover -10.5 to -7.5,
        // so the two would overlap.
        if (z == -9.f && x == 0.f) continue;             // the push button's place
        const Color c = hex(colours[n++ % 4]);
        // n was already raised on the line above, so the first building has n = 1 and height 2 + 7
        // % 4 = 5, followed by 4, 3 and 2. Heights and colours both repeat every four buildings,
        // so a given colour always comes with the same height.
        const float h = 2.f + static_cast<float>((n * 7) % 4);
        auto& b = model(object("Building", Vec3(x, 0.f, z), &root), true);
        b.parts.push_back(part(Shape::Box, Vec3(0.f, h * 0.5f, 0.f), Vec3(3.f, h, 3.f), c));
        // Centred 0.1 above the body's top with a thickness of 0.2, the roof sits flush on it and
        // overhangs by 0.1 on each side.
        b.parts.push_back(
            part(Shape::Box, Vec3(0.f, h + 0.1f, 0.f), Vec3(3.2f, 0.2f, 3.2f), darker(c)));
        // The limit keeps the top row below the roof: height 5 gives rows at 1, 2, 3 and 4, height
        // 2 a single row at 1. The slabs straddle the wall at z = -1.5, the side that faces the
        // camera.
        for (float wy = 1.f; wy < h - 0.4f; wy += 1.f)
          for (float wx : {-0.8f, 0.f, 0.8f})
            b.parts.push_back(
                part(Shape::Box, Vec3(wx, wy, -1.52f), Vec3(0.45f, 0.5f, 0.05f), hex(0x6C7A96)));
      }
    // The bank: a columned front and a green sign.
    auto& bank = model(object("Bank", Vec3(12.f, 0.f, 4.5f), &root), true);
    bank.parts.push_back(
        part(Shape::Box, Vec3(0.f, 1.5f, 0.f), Vec3(4.f, 3.f, 3.f), hex(0xF4F1E8)));
    // Rests on the body: 3.4 minus half of 0.8 is the body's top at 3.
    bank.parts.push_back(
        part(Shape::Wedge, Vec3(0.f, 3.4f, 0.f), Vec3(4.4f, 0.8f, 3.2f), hex(0xD9D4C7)));
    for (float cx : {-1.5f, -0.5f, 0.5f, 1.5f})
      bank.parts.push_back(
          part(Shape::Cylinder, Vec3(cx, 1.4f, -1.7f), Vec3(0.35f, 2.8f, 0.35f), hex(0xFFFFFF)));
    bank.parts.push_back(
        part(Shape::Box, Vec3(0.f, 2.6f, -1.75f), Vec3(2.4f, 0.5f, 0.1f), hex(0x2E8B57)));
  }

  void vehicle(Color body, float x, float z, float speed, bool police) {
    auto& o = object("Car", Vec3(x, 0.f, z));
    auto& m = model(o, false, 1.3f);
    m.parts.push_back(part(Shape::RoundedBox, Vec3(0.f, 0.45f, 0.f), Vec3(2.f, 0.6f, 1.f), body));
    m.parts.push_back(part(Shape::RoundedBox, Vec3(-0.1f, 0.95f, 0.f), Vec3(1.1f, 0.5f, 0.9f),
                           darker(body, 0.9f)));
    m.parts.push_back(
        part(Shape::Box, Vec3(0.35f, 0.95f, 0.f), Vec3(0.2f, 0.4f, 0.85f), hex(0x6C7A96)));
    for (float wx : {-0.65f, 0.65f})
      for (float wz : {-0.5f, 0.5f}) {
        ModelPart w =
            part(Shape::Cylinder, Vec3(wx, 0.22f, wz), Vec3(0.44f, 0.2f, 0.44f), hex(0x22252B));
        // The cylinder's length is its Y size, so a quarter turn about X lays it along Z as an
        // axle across the car. The centre height of 0.22 equals the radius, which puts the wheel
        // on the ground.
        w.rotation = Vec3(90.f, 0.f, 0.f);
        m.parts.push_back(w);
      }
    // The lights start at 1.19, just inside the cabin's top at 1.2, so no gap shows beneath them.
    if (police) {
      m.parts.push_back(
          part(Shape::Box, Vec3(-0.1f, 1.25f, -0.2f), Vec3(0.3f, 0.12f, 0.35f), hex(0xE8483B)));
      m.parts.push_back(
          part(Shape::Box, Vec3(-0.1f, 1.25f, 0.2f), Vec3(0.3f, 0.12f, 0.35f), hex(0x2F5BD3)));
    }
    auto& mv = o.addComponent<Mover>();
    // Mover rewrites the whole position on every update, so the spot has to be given here too; the
    // one passed to object() lasts only until then.
    mv.start = Vec3(x, 0.f, z);
    mv.speed = speed;
    mv.span = 40.f;
  }

  // at.y is the starting angle on the walking circle, not a height. The state must be one of the
  // names listed for the animator below.
  void person(Color shirt, Vec3 at, float speed, const char* state, float scale = 1.f) {
    auto& o = object("Person", at);
    o.transform().setLocalScale(Vec3(scale));
    auto& anim = o.addComponent<eng::Animator>();
    anim.states = {"Walk", "Run"};
    anim.setTrigger(state);
    auto& m = model(o, false, 0.45f);
    m.runStates = {"Walk", "Run"};
    // The threshold separates the two speeds in use: walkers at 1 get 1.6, the runner at 4 gets
    // 2.6.
    m.strideRate = speed > 3.f ? 2.6f : 1.6f;
    const Color skin = hex(0xF2C6A0), trousers = hex(0x3A3F4B);
    // Each part names the pose slot it belongs to. Sizes are for a scale of 1 with the feet at
    // height 0.
    m.parts.push_back(part(Shape::Box, Vec3(-0.12f, 0.2f, 0.f), Vec3(0.16f, 0.4f, 0.18f), trousers,
                           PoseSlot::LegLeft));
    m.parts.push_back(part(Shape::Box, Vec3(0.12f, 0.2f, 0.f), Vec3(0.16f, 0.4f, 0.18f), trousers,
                           PoseSlot::LegRight));
    m.parts.push_back(part(Shape::RoundedBox, Vec3(0.f, 0.6f, 0.f), Vec3(0.44f, 0.42f, 0.26f),
                           shirt, PoseSlot::Body));
    m.parts.push_back(part(Shape::Box, Vec3(-0.29f, 0.6f, 0.f), Vec3(0.12f, 0.36f, 0.14f), shirt,
                           PoseSlot::ArmLeft));
    m.parts.push_back(part(Shape::Box, Vec3(0.29f, 0.6f, 0.f), Vec3(0.12f, 0.36f, 0.14f), shirt,
                           PoseSlot::ArmRight));
    // The bottom of the head, 1.02 - 0.21 = 0.81, meets the top of the body at 0.6 + 0.21.
    m.parts.push_back(
        part(Shape::Sphere, Vec3(0.f, 1.02f, 0.f), Vec3(0.42f), skin, PoseSlot::Head));
    auto& mv = o.addComponent<Mover>();
    mv.start = at;
    mv.speed = speed;
    mv.span = 12.f;
    mv.circle = true;
  }

  // The effects loop so that particles stay in play however many frames the benchmark runs. They
  // are started by the constructor, not here.
  void effects() {
    auto& rain = object("MoneyRain", Vec3(1.f, 4.f, 4.5f)).addComponent<eng::ParticleEffect>();
    rain.style = eng::ParticleStyle::Money;
    rain.loop = true;
    rain.count = 40;
    rain.duration = 1.f;
    rain.lifetime = 2.2f;
    rain.speed = 2.5f;
    rain.gravity = 2.5f;
    rain.size = 0.45f;
    rain.endSize = 1.f;
    rain.color = hex(0x5CC46A);
    // Same colour with alpha 0, so the notes fade out without changing hue.
    rain.endColor = hex(0x5CC46A, 0.f);
    auto& smoke = object("Smoke", Vec3(-10.f, 0.5f, 10.f)).addComponent<eng::ParticleEffect>();
    smoke.style = eng::ParticleStyle::Smoke;
    smoke.loop = true;
    smoke.count = 16;
    smoke.lifetime = 2.f;
    smoke.speed = 1.2f;
    smoke.size = 0.9f;
    smoke.endSize = 2.2f;
    smoke.color = Color(0.35f, 0.36f, 0.4f, 0.7f);
    smoke.endColor = Color(0.75f, 0.76f, 0.8f, 0.f);
    auto& stars = object("Stars", Vec3(-2.f, 1.6f, 6.f)).addComponent<eng::ParticleEffect>();
    stars.style = eng::ParticleStyle::Stars;
    stars.loop = true;
    stars.count = 10;
    stars.lifetime = 1.f;
    stars.speed = 2.f;
    stars.gravity = 3.f;
    stars.size = 0.4f;
    stars.endSize = 0.6f;
    stars.color = hex(0xFFD84D);
    stars.endColor = hex(0xFFFFFF, 0.f);
    auto& label = object("Cash", Vec3(12.f, 4.6f, 4.5f)).addComponent<eng::WorldTextLabel>();
    label.text = "CASH!";
    label.size = 1.1f;
    label.color = hex(0x5CC46A);
    label.outlineColor = hex(0x22252B);
    label.outlineWidth = 0.5f;
  }

  void pushButton() {
    // The scene's assets own the material; the dome's part keeps only a plain pointer to it.
    auto* mat = scene.assets().add("ButtonMat", std::make_unique<eng::Material>());
    mat->setColor(hex(0xE8483B));
    auto& o = object("PushButton", Vec3(0.f, 0.f, -6.5f));
    auto& base = model(o, true);
    base.parts.push_back(
        part(Shape::RoundedBox, Vec3(0.f, 0.3f, 0.f), Vec3(3.f, 0.6f, 3.f), hex(0x3A3F4B)));
    // Placed at the base's top, so the lower half of the sphere, 0.55 deep, is sunk in the 0.6
    // high base and only a dome shows.
    auto& dome = model(object("Dome", Vec3(0.f, 0.6f, 0.f), &o), false);
    // The part's own colour is left white; the red is set on the material.
    ModelPart d = part(Shape::Sphere, Vec3(0.f), Vec3(2.2f, 1.1f, 2.2f), Color(1.f));
    d.material = mat;
    dome.parts.push_back(d);
  }

  void hud() {
    auto& canvas = object("Canvas", Vec3(0.f));
    canvas.addComponent<eng::UiCanvas>();
    auto* panelImg = scene.assets().add("Panel", std::make_unique<eng::SpriteImage>());
    panelImg->shape = eng::ImageShape::RoundedRect;
    auto& top = object("Top", Vec3(0.f), &canvas);
    auto& r = top.addComponent<eng::UiRect>();
    // Anchor and pivot are both the middle of the top edge, so the offset of -40 is the gap
    // between that edge and the panel.
    r.setAnchor(Vec2(0.5f, 1.f));
    r.pivot = Vec2(0.5f, 1.f);
    r.anchoredPosition = Vec2(0.f, -40.f);
    r.size = Vec2(1000.f, 180.f);
    auto& img = top.addComponent<eng::UiImage>();
    img.sprite = panelImg;
    img.color = hex(0x22252B, 0.85f);
    auto& title = object("Title", Vec3(0.f), &top);
    auto& tr = title.addComponent<eng::UiRect>();
    tr.anchorMin = Vec2(0.f);
    tr.anchorMax = Vec2(1.f);
    // The anchors span the whole panel and the size is added to that span, so -60 leaves a text
    // area 940 wide out of 1000.
    tr.size = Vec2(-60.f, 0.f);
    auto& t = title.addComponent<eng::UiText>();
    t.text = "LEVEL 3   0:42";
    t.size = 72.f;
    t.alignment = eng::TextAlignment::Left;
    t.outlineColor = hex(0x22252B);
    t.outlineWidth = 0.4f;
    // The temper meter: a dark bar with a red fill.
    auto& bar = object("Meter", Vec3(0.f), &top);
    auto& br = bar.addComponent<eng::UiRect>();
    br.setAnchor(Vec2(1.f, 0.5f));
    br.pivot = Vec2(1.f, 0.5f);
    br.anchoredPosition = Vec2(-40.f, 0.f);
    br.size = Vec2(360.f, 60.f);
    bar.addComponent<eng::UiImage>().color = hex(0x3A3F4B);
    auto& fill = object("Fill", Vec3(0.f), &bar);
    auto& fr = fill.addComponent<eng::UiRect>();
    fr.anchorMin = Vec2(0.f);
    // The 0.6 is the meter's level: 60% of the bar's 360 units is 216, and the size of -12 trims
    // it to 204 by 48, leaving a dark rim.
    fr.anchorMax = Vec2(0.6f, 1.f);
    fr.size = Vec2(-12.f);
    fill.addComponent<eng::UiImage>().color = hex(0xE8483B);
  }

  // Order matters at the end: all objects exist and the screen size is set before awake(), and the
  // effects are played only after it.
  Busy() {
    auto& cam = object("Camera", Vec3(0.f, 26.f, -16.f));
    camera = &cam.addComponent<eng::Camera>();
    camera->fieldOfView = 50.f;
    camera->background = hex(0xBFD9E8);
    cam.transform().lookAt(Vec3(0.f, 0.f, 3.f));
    level();
    const Color cars[] = {hex(0x2F5BD3), hex(0xF6C431), hex(0xE07A3F), hex(0xF6C431)};
    // Even cars take the far road and odd ones the near road. Colours and police lights both go by
    // i % 4, so the lights land on the blue cars, 0 and 4.
    for (int i = 0; i < 8; ++i)
      vehicle(cars[i % 4], static_cast<float>(i) * 5.f - 18.f, i % 2 ? -2.8f : 10.8f,
              i % 2 ? 5.f : -4.f, i % 4 == 0);
    const unsigned shirts[] = {0xF2C6A0, 0xE8A798, 0xB8C7E0, 0xF5E1A4, 0x5CC46A};
    // Four rows of five, from x -3 to 3 and z 3 to 6.6. The index goes in as y, the starting angle
    // in radians, so neighbours do not circle in step.
    for (int i = 0; i < 20; ++i)
      person(hex(shirts[i % 5]),
             Vec3(-3.f + static_cast<float>(i % 5) * 1.5f, static_cast<float>(i),
                  3.f + static_cast<float>(i / 5) * 1.2f),
             1.f, "Walk");
    person(hex(0xE8483B), Vec3(-8.f, 0.f, 0.8f), 4.f, "Run", 1.3f);
    vehicle(hex(0xE8483B), -10.f, 8.8f, 6.f, false);
    effects();
    pushButton();
    hud();
    scene.input().setScreenSize(Vec2(kWidth, kHeight));
    scene.awake();
    // Searching all components means an effect added to effects() later is started without being
    // listed here.
    for (auto* c : scene.components())
      if (auto* fx = dynamic_cast<eng::ParticleEffect*>(c)) fx->play();
  }
};

// Created on first use and kept until the program exits, so the benchmarks that never draw do not
// need GL themselves.
test::GlContext& context() {
  static test::GlContext gl(kWidth, kHeight);
  return gl;
}

// Does nothing unless the variable is set, and writes no file when the read-back fails. The stride
// of w * 4 means tightly packed RGBA rows.
void savePng(eng::Renderer& r) {
  const char* path = std::getenv("CASHLAP_RENDER_PNG");
  if (!path) return;
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (r.readPixels(rgba, w, h)) stbi_write_png(path, w, h, 4, rgba.data(), w * 4);
}

void BM_BareClearAndPresent(benchmark::State& state) {
  auto& gl = context();
  if (!gl.ok()) {
    state.SkipWithError(gl.why().c_str());
    return;
  }
  using ClearColor = void (*)(float, float, float, float);
  using Clear = void (*)(unsigned);
  auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
  const std::uint64_t before = test::allocations();
  std::int64_t frames = 0;
  for (auto _ : state) {
    clearColor(0.75f, 0.85f, 0.9f, 1.f);
    clear(0x00004000u | 0x00000100u);
    gl.present();
    gl.finish();
    ++frames;
  }
  state.counters["allocsPerFrame"] = static_cast<double>(test::allocations() - before) /
                                     static_cast<double>(frames > 0 ? frames : 1);
}
BENCHMARK(BM_BareClearAndPresent)->Unit(benchmark::kMillisecond);

// What the renderer asks of the GL, counted by a loader that hands out counting stand-ins for
// the buffer and texture uploads (the same for any renderer that loads its entry points).
struct GlTraffic {
  std::uint64_t bufferDataCalls = 0;  // buffer (re)allocations
  std::uint64_t bufferDataBytes = 0;  // bytes (re)allocated, with or without contents
  std::uint64_t uploadedBytes = 0;    // bytes sent: contents of BufferData, BufferSubData, images
  std::uint64_t subDataCalls = 0;  // BufferSubData calls (each a call into the browser on the web)
  std::uint64_t driverAllocs = 0;  // heap blocks taken inside the counted calls
};
GlTraffic gTraffic;

using BufferDataFn = void (*)(unsigned, std::ptrdiff_t, const void*, unsigned);
using BufferSubDataFn = void (*)(unsigned, std::ptrdiff_t, std::ptrdiff_t, const void*);
using TexImage2DFn = void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
BufferDataFn gBufferData = nullptr;
BufferSubDataFn gBufferSubData = nullptr;
TexImage2DFn gTexImage2D = nullptr;

// Runs `call`, adding the heap blocks taken inside it to `into`.
template <class Call>
void countingAllocs(std::uint64_t& into, Call&& call) {
  const std::uint64_t before = test::allocations();
  call();
  into += test::allocations() - before;
}

void countedBufferData(unsigned target, std::ptrdiff_t size, const void* data, unsigned usage) {
  ++gTraffic.bufferDataCalls;
  gTraffic.bufferDataBytes += static_cast<std::uint64_t>(size);
  if (data) gTraffic.uploadedBytes += static_cast<std::uint64_t>(size);
  countingAllocs(gTraffic.driverAllocs, [&] { gBufferData(target, size, data, usage); });
}
void countedBufferSubData(unsigned target, std::ptrdiff_t at, std::ptrdiff_t size,
                          const void* data) {
  gTraffic.uploadedBytes += static_cast<std::uint64_t>(size);
  ++gTraffic.subDataCalls;
  countingAllocs(gTraffic.driverAllocs, [&] { gBufferSubData(target, at, size, data); });
}
void countedTexImage2D(unsigned target, int level, int internal, int w, int h, int border,
                       unsigned format, unsigned type, const void* pixels) {
  if (pixels)
    gTraffic.uploadedBytes += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  gTexImage2D(target, level, internal, w, h, border, format, type, pixels);
}

// The draw calls, counted for the heap blocks the driver takes inside them.
std::uint64_t gDrawAllocs = 0;
using DrawArraysFn = void (*)(unsigned, int, int);
using DrawArraysInstancedFn = void (*)(unsigned, int, int, int);
using DrawElementsFn = void (*)(unsigned, int, unsigned, const void*);
DrawArraysFn gDrawArrays = nullptr;
DrawArraysInstancedFn gDrawArraysInstanced = nullptr;
DrawElementsFn gDrawElements = nullptr;
void countedDrawArrays(unsigned mode, int first, int count) {
  countingAllocs(gDrawAllocs, [&] { gDrawArrays(mode, first, count); });
}
void countedDrawArraysInstanced(unsigned mode, int first, int count, int instances) {
  countingAllocs(gDrawAllocs, [&] { gDrawArraysInstanced(mode, first, count, instances); });
}
void countedDrawElements(unsigned mode, int count, unsigned type, const void* at) {
  countingAllocs(gDrawAllocs, [&] { gDrawElements(mode, count, type, at); });
}

// Keeps the driver's entry point in `slot` and hands out the counting stand-in instead.
template <class Fn>
void* standIn(Fn& slot, void* real, Fn counted) {
  slot = reinterpret_cast<Fn>(real);
  return reinterpret_cast<void*>(counted);
}

void* countingLoader(const char* name) {
  void* real = SDL_GL_GetProcAddress(name);
  const std::string_view n = name;
  if (n == "glDrawArrays") return standIn(gDrawArrays, real, &countedDrawArrays);
  if (n == "glDrawArraysInstanced")
    return standIn(gDrawArraysInstanced, real, &countedDrawArraysInstanced);
  if (n == "glDrawElements") return standIn(gDrawElements, real, &countedDrawElements);
  if (n == "glBufferData") return standIn(gBufferData, real, &countedBufferData);
  if (n == "glBufferSubData") return standIn(gBufferSubData, real, &countedBufferSubData);
  if (n == "glTexImage2D") return standIn(gTexImage2D, real, &countedTexImage2D);
  return real;
}

const std::string kFontPath = std::string(CASHLAP_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf";

// A frame of the busy level drawn by the GL renderer, presented and finished. Counters per
// frame in steady play (after a warm-up that brings every texture and batch in): heap blocks
// taken in the whole process (the driver's threads included) and the part of them taken inside
// the GL's buffer calls; buffer (re)allocations and their bytes; bytes uploaded.
void BM_BusyLevelFrame(benchmark::State& state) {
  auto& gl = context();
  if (!gl.ok()) {
    state.SkipWithError(gl.why().c_str());
    return;
  }
  Busy busy;
  auto made = eng::makeGlRenderer(&countingLoader, false, kFontPath);
  if (!made) {
    state.SkipWithError(made.error().message.c_str());
    return;
  }
  eng::Renderer& renderer = busy.scene.addSystem(std::move(*made));
  for (int i = 0; i < 120; ++i) {  // warm-up: textures, batches, buffers
    busy.scene.frame(1.f / 60.f);
    gl.present();
  }
  gl.finish();
  const std::uint64_t before = test::allocations();
  const GlTraffic traffic = gTraffic;
  const std::uint64_t drawAllocs = gDrawAllocs;
  std::int64_t frames = 0;
#ifdef CASHLAP_RENDER_LIST
  std::uint64_t ownBytes = 0;
#endif
  std::uint64_t inPresent = 0;
  for (auto _ : state) {
    busy.scene.frame(1.f / 60.f);
    const std::uint64_t drawn = test::allocations();
    gl.present();
    gl.finish();
    inPresent += test::allocations() - drawn;
    ++frames;
#ifdef CASHLAP_RENDER_LIST
    ownBytes += renderer.stats().bytesUploaded;
#endif
  }
  const std::uint64_t allocs = test::allocations() - before;
  const double n = static_cast<double>(frames > 0 ? frames : 1);
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  state.counters["triangles"] = renderer.stats().triangles;
  state.counters["allocsPerFrame"] = static_cast<double>(allocs) / n;
  // Taken while presenting and waiting for the frame (the driver's), and the rest: the scene's
  // frame with its GL calls.
  state.counters["presentAllocsPerFrame"] = static_cast<double>(inPresent) / n;
  state.counters["drawAllocsPerFrame"] = static_cast<double>(gDrawAllocs - drawAllocs) / n;
  state.counters["glAllocsPerFrame"] =
      static_cast<double>(gTraffic.driverAllocs - traffic.driverAllocs) / n;
  state.counters["bufferDataPerFrame"] =
      static_cast<double>(gTraffic.bufferDataCalls - traffic.bufferDataCalls) / n;
  state.counters["bufferDataKBPerFrame"] =
      static_cast<double>(gTraffic.bufferDataBytes - traffic.bufferDataBytes) / 1024.0 / n;
  state.counters["uploadKBPerFrame"] =
      static_cast<double>(gTraffic.uploadedBytes - traffic.uploadedBytes) / 1024.0 / n;
  state.counters["subDataPerFrame"] =
      static_cast<double>(gTraffic.subDataCalls - traffic.subDataCalls) / n;
#ifdef CASHLAP_RENDER_LIST
  // The renderer's own count, as the web page reads it.
  state.counters["statsUploadKBPerFrame"] = static_cast<double>(ownBytes) / 1024.0 / n;
#endif
  busy.scene.frame(1.f / 60.f);
  savePng(renderer);
}
BENCHMARK(BM_BusyLevelFrame)->Unit(benchmark::kMillisecond);

#ifdef CASHLAP_RENDER_LIST
// The same frame with the dummy backend: the render list built and counted in full, no GPU.
// Its CPU time less BM_BusyLevelFrameWithoutDrawing's is what the renderer itself costs a
// frame; its allocations are the renderer's own (the GL frame's others are the driver's).
void BM_BusyLevelFrameDummy(benchmark::State& state) {
  Busy busy;
  auto made = eng::DummyRenderer::make(kFontPath);
  if (!made) {
    state.SkipWithError(made.error().message.c_str());
    return;
  }
  eng::Renderer& renderer = busy.scene.addSystem(std::move(*made));
  for (int i = 0; i < 120; ++i) busy.scene.frame(1.f / 60.f);
  const std::uint64_t before = test::allocations();
  std::int64_t frames = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    busy.scene.frame(1.f / 60.f);
    bytes += renderer.stats().bytesUploaded;
    ++frames;
  }
  const double n = static_cast<double>(frames > 0 ? frames : 1);
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  state.counters["allocsPerFrame"] = static_cast<double>(test::allocations() - before) / n;
  state.counters["uploadKBPerFrame"] = static_cast<double>(bytes) / 1024.0 / n;
}
BENCHMARK(BM_BusyLevelFrameDummy)->Unit(benchmark::kMillisecond);
#endif

// The same level's frame without a renderer: the share of the frame that is not drawing.
void BM_BusyLevelFrameWithoutDrawing(benchmark::State& state) {
  Busy busy;
  for (int i = 0; i < 120; ++i) busy.scene.frame(1.f / 60.f);
  const std::uint64_t before = test::allocations();
  std::int64_t frames = 0;
  for (auto _ : state) {
    busy.scene.frame(1.f / 60.f);
    ++frames;
  }
  state.counters["allocsPerFrame"] = static_cast<double>(test::allocations() - before) /
                                     static_cast<double>(frames > 0 ? frames : 1);
}
BENCHMARK(BM_BusyLevelFrameWithoutDrawing)->Unit(benchmark::kMillisecond);

// Creating the renderer in a fresh context: shaders, buffers, the font's atlas baked and
// uploaded. Part of the time to the first frame.
void BM_CreateRenderer(benchmark::State& state) {
  auto& gl = context();
  if (!gl.ok()) {
    state.SkipWithError(gl.why().c_str());
    return;
  }
  for (auto _ : state) {
    auto made = eng::makeGlRenderer(test::GlContext::loader(), false, kFontPath);
    if (!made) {
      state.SkipWithError(made.error().message.c_str());
      return;
    }
    gl.finish();
  }
}
BENCHMARK(BM_CreateRenderer)->Unit(benchmark::kMillisecond);

// A level of the bundled game in play (the second: road traffic, a crowd walking in, the clock
// running, a runner sent every two seconds), drawn by `renderer`; counters per frame as in
// BM_BusyLevelFrame. Ten seconds of play after five of warm-up.
struct GameLevel {
  eng::Platform platform;
  std::unique_ptr<eng::Scene> scene;
  std::string error;
  GameLevel() {
    platform.prefs().setInt("Level", 1);
    auto loaded = test::loadBundledScene(platform);
    if (!loaded) {
      error = loaded.error().message;
      return;
    }
    scene = std::move(*loaded);
    scene->input().setScreenSize(Vec2(kWidth, kHeight));
  }
  void start() {
    scene->frame(1.f / 60.f);
    game::Root::ins->manager->LoadLevel();
    for (int i = 0; i < 300; ++i) frame();
  }
  void frame() {
    if (scene->clock().frameCount() % 120 == 0) game::Root::ins->ui->ShootCar();
    scene->frame(1.f / 60.f);
  }
};

void BM_GameLevelFrame(benchmark::State& state) {
  auto& gl = context();
  if (!gl.ok()) {
    state.SkipWithError(gl.why().c_str());
    return;
  }
  GameLevel level;
  if (!level.scene) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  auto made = eng::makeGlRenderer(&countingLoader, false, kFontPath);
  if (!made) {
    state.SkipWithError(made.error().message.c_str());
    return;
  }
  eng::Renderer& renderer = level.scene->addSystem(std::move(*made));
  level.start();
  gl.finish();
  const GlTraffic traffic = gTraffic;
  const std::uint64_t before = test::allocations();
  std::int64_t frames = 0;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    const std::uint64_t sent = gTraffic.uploadedBytes;
    level.frame();
    gl.present();
    gl.finish();
    peak = std::max(peak, gTraffic.uploadedBytes - sent);
    ++frames;
  }
  const double n = static_cast<double>(frames > 0 ? frames : 1);
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  state.counters["allocsPerFrame"] = static_cast<double>(test::allocations() - before) / n;
  state.counters["bufferDataPerFrame"] =
      static_cast<double>(gTraffic.bufferDataCalls - traffic.bufferDataCalls) / n;
  state.counters["bufferDataKBPerFrame"] =
      static_cast<double>(gTraffic.bufferDataBytes - traffic.bufferDataBytes) / 1024.0 / n;
  state.counters["uploadKBPerFrame"] =
      static_cast<double>(gTraffic.uploadedBytes - traffic.uploadedBytes) / 1024.0 / n;
  state.counters["uploadKBPeak"] = static_cast<double>(peak) / 1024.0;
  state.counters["subDataPerFrame"] =
      static_cast<double>(gTraffic.subDataCalls - traffic.subDataCalls) / n;
  state.counters["inLevel"] =
      game::Root::ins->manager->Status == game::GameStatus::InLevel ? 1.0 : 0.0;
}
BENCHMARK(BM_GameLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

#ifdef CASHLAP_RENDER_LIST
// The same level with the dummy backend, and with no renderer: the difference of their CPU
// times is what the render list costs a frame of the real game.
void BM_GameLevelFrameDummy(benchmark::State& state) {
  GameLevel level;
  if (!level.scene) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  auto made = eng::DummyRenderer::make(kFontPath);
  if (!made) {
    state.SkipWithError(made.error().message.c_str());
    return;
  }
  eng::Renderer& renderer = level.scene->addSystem(std::move(*made));
  level.start();
  const std::uint64_t before = test::allocations();
  std::int64_t frames = 0;
  for (auto _ : state) {
    level.frame();
    ++frames;
  }
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  state.counters["allocsPerFrame"] = static_cast<double>(test::allocations() - before) /
                                     static_cast<double>(frames > 0 ? frames : 1);
}
BENCHMARK(BM_GameLevelFrameDummy)->Unit(benchmark::kMillisecond)->Iterations(600);
#endif

void BM_GameLevelFrameWithoutDrawing(benchmark::State& state) {
  GameLevel level;
  if (!level.scene) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  level.start();
  const std::uint64_t before = test::allocations();
  std::int64_t frames = 0;
  for (auto _ : state) {
    level.frame();
    ++frames;
  }
  state.counters["allocsPerFrame"] = static_cast<double>(test::allocations() - before) /
                                     static_cast<double>(frames > 0 ? frames : 1);
}
BENCHMARK(BM_GameLevelFrameWithoutDrawing)->Unit(benchmark::kMillisecond)->Iterations(600);

// The renderer made and its first frame of the busy level drawn and finished: the renderer's
// share of the time to the first frame (shaders built and, on llvmpipe, compiled to machine code
// at their first draws; the level's batch built and sent; images made).
void BM_FirstFrameOfBusyLevel(benchmark::State& state) {
  auto& gl = context();
  if (!gl.ok()) {
    state.SkipWithError(gl.why().c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto busy = std::make_unique<Busy>();
    state.ResumeTiming();
    auto made = eng::makeGlRenderer(test::GlContext::loader(), false, kFontPath);
    if (!made) {
      state.SkipWithError(made.error().message.c_str());
      return;
    }
    busy->scene.addSystem(std::move(*made));
    busy->scene.frame(1.f / 60.f);
    gl.finish();
    state.PauseTiming();
    busy.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstFrameOfBusyLevel)->Unit(benchmark::kMillisecond);

// The same without text: what the renderer itself costs to set up.
void BM_CreateRendererWithoutFont(benchmark::State& state) {
  auto& gl = context();
  if (!gl.ok()) {
    state.SkipWithError(gl.why().c_str());
    return;
  }
  // Set up like the benchmark above, teardown included, so the difference between the two times is
  // the cost of the font.
  for (auto _ : state) {
    auto made = eng::makeGlRenderer(test::GlContext::loader(), false, "");
    if (!made) {
      state.SkipWithError(made.error().message.c_str());
      return;
    }
    gl.finish();
  }
}
BENCHMARK(BM_CreateRendererWithoutFont)->Unit(benchmark::kMillisecond);

}  // namespace
