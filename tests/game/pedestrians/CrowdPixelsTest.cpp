// The bundled scene's pedestrians seen through the renderer: their legs swing while they walk
// and hold still while they stand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Model.h"
#include "tests/support/BundledScene.h"
#include "tests/support/GlRig.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using test::GlRig;
using test::Pixel;

// The body models of the first `n` pedestrians of the bundled crowd, with their nodes' local
// placement.
struct AuthoredBody {
  eng::Model model;
  Vec3 position{0.f}, scale{1.f};
};
std::vector<AuthoredBody> bundledBodies(int n) {
  eng::Platform platform;
  auto loaded = test::loadBundledScene(platform);
  EXPECT_TRUE(loaded) << loaded.error().message;
  std::vector<AuthoredBody> out;
  if (!loaded) return out;
  for (int i = 0; i < n; ++i) {
    eng::GameObject* mesh = (*loaded)->find("Crowd/Ped" + std::to_string(i) + "/Mesh");
    EXPECT_NE(mesh, nullptr) << i;
    const auto* m = mesh ? mesh->getComponent<eng::Model>() : nullptr;
    if (!m) continue;
    AuthoredBody b;
    b.model.parts = m->parts;
    b.model.runStates = m->runStates;
    b.model.strideRate = m->strideRate;
    b.model.shadow = m->shadow;
    b.position = mesh->transform().localPosition();
    b.scale = mesh->transform().localScale();
    out.push_back(std::move(b));
  }
  return out;
}

// The pixels of a screen rectangle, row by row.
std::vector<Pixel> region(const GlRig& rig, Vec2 a, Vec2 b) {
  std::vector<Pixel> out;
  for (int y = static_cast<int>(std::min(a.y, b.y)); y <= static_cast<int>(std::max(a.y, b.y)); ++y)
    for (int x = static_cast<int>(std::min(a.x, b.x)); x <= static_cast<int>(std::max(a.x, b.x));
         ++x)
      if (x >= 0 && y >= 0 && x < rig.w && y < rig.h) out.push_back(rig.at(x, y));
  return out;
}
int differing(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += test::near(a[i], b[i], 3) ? 0 : 1;
  return n;
}

// Four pedestrians walk across the view (walking along +x, seen from the side and a little
// above) and a fifth stands; a quarter of a stride later the walkers' legs are elsewhere and
// the stander's are where they were.
TEST(CrowdPixels, WalkersSwingTheirLegsAndAStanderHoldsStill) {
  const std::vector<AuthoredBody> bodies = bundledBodies(5);
  ASSERT_EQ(bodies.size(), 5u);
  GlRig rig(false, 640, 360);
  SKIP_WITHOUT_GL(rig);
  auto& cam = rig.camera(Vec3(0.f, 2.6f, -7.5f), Vec3(0.f, 0.9f, 0.f));
  cam.background = eng::Color(0.66f, 0.84f, 0.64f, 1.f);
  rig.model("Ground", eng::Shape::Box, Vec3(0.f, -0.05f, 0.f), Vec3(30.f, 0.1f, 30.f),
            eng::Color(0.66f, 0.84f, 0.64f, 1.f), true);
  std::vector<eng::Animator*> anims;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    auto& anim = rig.ts.add<eng::Animator>("Walker" + std::to_string(i));
    anim.states = {"Walk", "Stand"};
    anim.transform().setPosition(Vec3(-4.f + 2.f * static_cast<float>(i), 0.33f, 0.f));
    anim.transform().setEulerAngles(Vec3(0.f, 90.f, 0.f));  // walking along +x
    anim.setTrigger(i < 4 ? "Walk" : "Stand");
    eng::GameObject& mesh = rig.ts.make("Mesh", &anim.gameObject());
    auto& m = mesh.addComponent<eng::Model>();
    m.parts = bodies[i].model.parts;
    m.runStates = bodies[i].model.runStates;
    m.strideRate = bodies[i].model.strideRate;
    m.shadow = bodies[i].model.shadow;
    mesh.transform().setLocalPosition(bodies[i].position);
    mesh.transform().setLocalScale(bodies[i].scale);
    anims.push_back(&anim);
  }
  rig.ts.awake();
  // The legs' box on screen: about a unit either side of the walker, from the ground to the hip.
  auto legs = [&](std::size_t i) {
    const Vec3 p = anims[i]->transform().position();
    return std::pair(rig.project(cam, p + Vec3(-0.9f, -0.3f, 0.f)),
                     rig.project(cam, p + Vec3(0.9f, 0.4f, 0.f)));
  };
  rig.ts.dt = 0.5f;
  rig.frame();
  std::vector<std::vector<Pixel>> before;
  for (std::size_t i = 0; i < anims.size(); ++i)
    before.push_back(region(rig, legs(i).first, legs(i).second));
  rig.ts.dt = 0.25f / bodies[0].model.strideRate;  // a quarter of a stride
  rig.frame();
  for (std::size_t i = 0; i < anims.size(); ++i) {
    SCOPED_TRACE(i);
    const int changed = differing(before[i], region(rig, legs(i).first, legs(i).second));
    if (i < 4) {
      EXPECT_GT(changed, 60) << "walking";
    } else {
      EXPECT_EQ(changed, 0) << "standing";
    }
  }
}

}  // namespace
