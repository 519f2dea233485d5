// The renderer's arithmetic without a GL context: primitive meshes, the camera's projection
// both ways, particle motion, the running pose.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/ParticleSampler.h"
#include "engine/render/PrimitiveMesh.h"
#include "tests/support/TestScene.h"

namespace {

using eng::Shape;
using eng::Vec2;
using eng::Vec3;

class PrimitiveShapes : public ::testing::TestWithParam<Shape> {};

// Every solid is closed with its faces wound one way (each edge used once in each direction),
// wound counter-clockwise seen from outside (the enclosed volume is positive), and fills its
// unit cube: so culling keeps the outside and a part's size is its extent.
TEST_P(PrimitiveShapes, AreClosedOutwardWoundAndFillTheUnitCube) {
  const Shape s = GetParam();
  const auto& v = eng::primitiveMesh(s);
  ASSERT_FALSE(v.empty());
  ASSERT_EQ(v.size() % 3, 0u);
  // The bounds start inverted, so the first vertex replaces both of them.
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Vec3& p : v) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const float kEps = 1e-5f;
  EXPECT_GE(lo.x, -0.5f - kEps);
  EXPECT_LE(hi.x, 0.5f + kEps);
  EXPECT_NEAR(hi.x - lo.x, 1.f, kEps);
  EXPECT_NEAR(hi.z - lo.z, 1.f, kEps);
  // A plane is an open sheet with no volume, so the edge and volume checks below can't hold for
  // it. It must be flat instead, and each triangle's normal must point up, or culling would hide
  // it from above.
  if (s == Shape::Plane) {
    EXPECT_NEAR(hi.y - lo.y, 0.f, kEps);
    for (std::size_t i = 0; i < v.size(); i += 3)
      EXPECT_GT(glm::cross(v[i + 1] - v[i], v[i + 2] - v[i]).y, 0.f) << "faces up";
    return;
  }
  // The torus is the one solid that doesn't fill the cube's height: its tube is 0.3 thick, while x
  // and z still span 1.
  EXPECT_NEAR(hi.y - lo.y, s == Shape::Torus ? 0.3f : 1.f, kEps);

  // Edges keyed by their quantised end points.
  auto key = [](Vec3 p) {
    // Rounding to 1/10000 of a unit gives corners computed along different paths the same key
    // despite float noise: 0.5 and 0.500001 both become 5000. Exact float keys could report a
    // closed mesh as open.
    return std::tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
  };
  std::map<std::pair<decltype(key(Vec3())), decltype(key(Vec3()))>, int> edges;
  double volume = 0.0;
  for (std::size_t i = 0; i < v.size(); i += 3) {
    // Each triangle adds its three directed edges, and the modulo closes the loop from corner 2
    // back to corner 0. A neighbour wound the same way walks the shared edge in the opposite
    // direction, so it lands under the reversed key.
    for (int k = 0; k < 3; ++k) ++edges[{key(v[i + k]), key(v[i + (k + 1) % 3])}];
    // A triangle and the origin span a tetrahedron whose signed volume is this triple product over
    // 6. Over a closed mesh the parts outside the solid cancel, leaving the enclosed volume:
    // positive when wound outwards, negative when wound inwards, and 1 for the full unit cube.
    volume += static_cast<double>(glm::dot(v[i], glm::cross(v[i + 1], v[i + 2]))) / 6.0;
  }
  // A count of 2 means two faces run along an edge in the same direction, so one of them is
  // flipped. A missing reverse means a hole.
  for (const auto& [e, n] : edges) {
    EXPECT_EQ(n, 1) << "an edge used twice the same way";
    const auto back = edges.find({e.second, e.first});
    EXPECT_TRUE(back != edges.end() && back->second == 1) << "an open or flipped edge";
  }
  EXPECT_GT(volume, 0.05) << "wound inwards";
  EXPECT_LE(volume, 1.0 + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(All, PrimitiveShapes,
                         ::testing::Values(Shape::Box, Shape::RoundedBox, Shape::Cylinder,
                                           Shape::Cone, Shape::Sphere, Shape::Capsule, Shape::Plane,
                                           Shape::Wedge, Shape::Torus),
                         [](const auto& tc) {
                           // The shape's value indexes its name table, so the table must follow
                           // the order of the enumerators. The name becomes part of the test's
                           // name, where gtest wants only letters, digits and underscores.
                           return std::string(eng::enumNames(tc.param)[static_cast<int>(tc.param)]);
                         });

// One camera pose with the screen it projects to: angles and vertical field of view in degrees,
// screen size in pixels. The text in what only labels failures.
struct PoseCase {
  const char* what;
  Vec3 position;
  Vec3 euler;
  float fov;
  Vec2 screen;
};

class CameraRoundTrip : public ::testing::TestWithParam<PoseCase> {};

// A world point projected to the screen and cast back through that pixel lies on the ray.
TEST_P(CameraRoundTrip, APointProjectedAndCastBackLiesOnTheRay) {
  const PoseCase& c = GetParam();
  test::TestScene ts;
  auto& cam = ts.add<eng::Camera>("Camera");
  cam.fieldOfView = c.fov;
  cam.transform().setPosition(c.position);
  cam.transform().setEulerAngles(c.euler);
  const Vec3 fwd = cam.transform().forward();
  const Vec3 right = cam.transform().rotation() * Vec3(1.f, 0.f, 0.f);
  const Vec3 up = cam.transform().rotation() * Vec3(0.f, 1.f, 0.f);
  // Points at fractions of the view's half width and height, near, middling and far.
  const float tanY = std::tan(glm::radians(c.fov) * 0.5f), tanX = tanY * c.screen.x / c.screen.y;
  int onScreen = 0;
  for (float d : {2.f, 15.f, 80.f})
    for (float sx : {-0.8f, 0.f, 0.95f})
      for (float sy : {-0.9f, 0.5f}) {
        const Vec3 p = c.position + fwd * d + right * (sx * tanX * d) + up * (sy * tanY * d);
        const Vec3 s = cam.worldToScreenPoint(p, c.screen);
        // Points off the screen or outside the depth range 0 to 1 are skipped here, but the count
        // after the loops still fails the test, so a broken projection can't pass by skipping
        // everything.
        if (s.z < 0.f || s.z > 1.f || s.x < 0.f || s.y < 0.f || s.x > c.screen.x ||
            s.y > c.screen.y)
          continue;
        ++onScreen;
        const eng::Ray r = cam.screenPointToRay(Vec2(s), c.screen);
        EXPECT_NEAR(glm::length(r.direction), 1.f, 1e-4f);
        const Vec3 toP = p - r.origin;
        // Taking away the part of toP that runs along the ray leaves the perpendicular offset,
        // whose length is the point's distance from the ray. This needs the unit direction checked
        // above. The tolerance grows with depth, from 0.002 at distance 2 to 0.08 at 80, as a
        // fixed angular error would.
        const float along = glm::dot(toP, r.direction);
        EXPECT_GT(along, 0.f) << c.what << ": the point is in front";
        EXPECT_LT(glm::length(toP - r.direction * along), 1e-3f * d)
            << c.what << " at distance " << d << " offset " << sx << ", " << sy;
      }
  // 3 distances x 3 horizontal x 2 vertical offsets make 18.
  EXPECT_EQ(onScreen, 18) << c.what << ": every sample point is in view";
  // The screen's right is the camera's right, its top the camera's up.
  const Vec3 centre = cam.worldToScreenPoint(c.position + fwd * 10.f, c.screen);
  EXPECT_GT(cam.worldToScreenPoint(c.position + fwd * 10.f + right, c.screen).x, centre.x);
  EXPECT_GT(cam.worldToScreenPoint(c.position + fwd * 10.f + up, c.screen).y, centre.y);
}

// Tests are named by index because the descriptions hold spaces and commas, which gtest doesn't
// accept in a test name.
INSTANTIATE_TEST_SUITE_P(
    PosesAndAspects, CameraRoundTrip,
    ::testing::Values(PoseCase{"level camera, portrait", Vec3(0.f, 24.f, -14.f),
                               Vec3(60.f, 0.f, 0.f), 50.f, Vec2(540.f, 960.f)},
                      PoseCase{"turned and rolled, 19.5:9 phone", Vec3(5.f, 3.f, 2.f),
                               Vec3(20.f, 135.f, 10.f), 60.f, Vec2(1080.f, 2340.f)},
                      PoseCase{"looking up, landscape", Vec3(-3.f, 0.5f, 8.f),
                               Vec3(-30.f, 270.f, 0.f), 40.f, Vec2(1920.f, 1080.f)},
                      PoseCase{"straight down, square, wide", Vec3(0.f, 40.f, 0.f),
                               Vec3(89.f, 0.f, 0.f), 90.f, Vec2(512.f, 512.f)}),
    [](const auto& tc) { return "Case" + std::to_string(tc.index); });

// The corners and edge midpoints of the screen look along the edges of the view frustum, worked
// out by hand from the field of view and the aspect: in the camera's own axes (right, up,
// forward) the direction through pixel (px, py) is (nx * tan(fov/2) * aspect,
// ny * tan(fov/2), 1) with nx, ny in -1..1. Drawing and picking share one matrix, so a
// projection wrong in both ways at once passes the round trip above; it fails here.
TEST(CameraFrustum, ScreenCornersAndEdgeMidpointsLookAlongTheFrustumsEdges) {
  struct Edge {
    Vec2 pixel;
    Vec3 local;  // the expected direction in the camera's axes, not yet of unit length
  };
  struct View {
    const char* what;
    float fov;
    Vec2 screen;
    Vec3 euler;  // the camera's turn; the expected directions turn with it
    std::vector<Edge> edges;
  };
  // 90 degrees, square: tan 45 = 1 both ways.
  // 60 degrees, 540x960: tan 30 = 0.577350 up and down, 0.577350 * 0.5625 = 0.324760 across.
  // 40 degrees, 1920x1080: tan 20 = 0.363970 up and down, * 16 / 9 = 0.647058 across.
  const View views[] = {
      {"90 degrees, square",
       90.f,
       {512.f, 512.f},
       {0.f, 0.f, 0.f},
       {{{0.f, 0.f}, {-1.f, -1.f, 1.f}},
        {{512.f, 512.f}, {1.f, 1.f, 1.f}},
        {{0.f, 512.f}, {-1.f, 1.f, 1.f}},
        {{512.f, 0.f}, {1.f, -1.f, 1.f}},
        {{256.f, 512.f}, {0.f, 1.f, 1.f}},
        {{512.f, 256.f}, {1.f, 0.f, 1.f}},
        {{256.f, 256.f}, {0.f, 0.f, 1.f}}}},
      {"60 degrees, portrait phone",
       60.f,
       {540.f, 960.f},
       {0.f, 0.f, 0.f},
       {{{0.f, 0.f}, {-0.324760f, -0.577350f, 1.f}},
        {{540.f, 960.f}, {0.324760f, 0.577350f, 1.f}},
        {{270.f, 0.f}, {0.f, -0.577350f, 1.f}},
        {{0.f, 480.f}, {-0.324760f, 0.f, 1.f}},
        {{540.f, 480.f}, {0.324760f, 0.f, 1.f}}}},
      {"40 degrees, landscape, camera turned",
       40.f,
       {1920.f, 1080.f},
       {60.f, 30.f, 0.f},
       {{{1920.f, 0.f}, {0.647058f, -0.363970f, 1.f}},
        {{0.f, 1080.f}, {-0.647058f, 0.363970f, 1.f}},
        {{960.f, 1080.f}, {0.f, 0.363970f, 1.f}},
        {{1920.f, 540.f}, {0.647058f, 0.f, 1.f}}}},
  };
  for (const View& v : views) {
    test::TestScene ts;
    auto& cam = ts.add<eng::Camera>("Camera");
    cam.fieldOfView = v.fov;
    cam.transform().setPosition(Vec3(1.f, 2.f, 3.f));
    cam.transform().setEulerAngles(v.euler);
    const eng::Quat turn = cam.transform().rotation();
    for (const Edge& e : v.edges) {
      SCOPED_TRACE(std::string(v.what) + " at pixel " + std::to_string(e.pixel.x) + ", " +
                   std::to_string(e.pixel.y));
      const Vec3 expected = turn * glm::normalize(e.local);
      const eng::Ray r = cam.screenPointToRay(e.pixel, v.screen);
      EXPECT_NEAR(r.direction.x, expected.x, 1e-4f);
      EXPECT_NEAR(r.direction.y, expected.y, 1e-4f);
      EXPECT_NEAR(r.direction.z, expected.z, 1e-4f);
      // Drawing puts a point along that edge on the same pixel.
      const Vec3 s = cam.worldToScreenPoint(Vec3(1.f, 2.f, 3.f) + expected * 20.f, v.screen);
      EXPECT_NEAR(s.x, e.pixel.x, 0.05f);
      EXPECT_NEAR(s.y, e.pixel.y, 0.05f);
    }
  }
}

// With minAspect, a screen narrower than that shape sees as wide as that shape would (a point
// at the edge of the 9:16 view is at the edge of a 19.5:9 one too); a screen as wide or wider
// keeps the authored field of view; and the ray through a pixel still meets what it shows.
TEST(Camera, MinAspectKeepsTheWidthOfTheViewOnNarrowerScreens) {
  test::TestScene ts;
  auto& cam = ts.add<eng::Camera>("Camera");
  cam.fieldOfView = 56.f;
  cam.minAspect = 9.f / 16.f;
  const float half = std::tan(glm::radians(28.f)) * 9.f / 16.f;  // half width a unit away
  const Vec3 edge(half * 20.f, 0.f, 20.f);  // at the right edge of the 9:16 view
  struct Row {
    Vec2 screen;
    float x;  // where the edge point is drawn, as a fraction of the width
  };
  for (const Row r :
       {Row{{540.f, 960.f}, 1.f}, Row{{540.f, 1170.f}, 1.f}, Row{{540.f, 1400.f}, 1.f},
        Row{{1080.f, 960.f}, 0.5f + 0.5f * (9.f / 16.f) / (1080.f / 960.f)}}) {
    SCOPED_TRACE(r.screen.y);
    const Vec3 s = cam.worldToScreenPoint(edge, r.screen);
    EXPECT_NEAR(s.x / r.screen.x, r.x, 1e-3f);
    EXPECT_NEAR(s.y / r.screen.y, 0.5f, 1e-3f);
    const eng::Ray ray = cam.screenPointToRay(Vec2(s), r.screen);
    EXPECT_LT(glm::length(glm::cross(ray.direction, glm::normalize(edge))), 1e-3f);
  }
  cam.minAspect = 0.f;  // off: a taller screen sees narrower
  EXPECT_GT(cam.worldToScreenPoint(edge, {540.f, 1170.f}).x, 540.f * 1.05f);
}

// Particles depend on the effect (its object, its play count) and the moment alone.
TEST(ParticleSampler, MotionComesFromTheEffectAndItsPlayCountNotTheScenesRandom) {
  test::TestScene ts;
  auto& fx = ts.add<eng::ParticleEffect>("Fx");
  fx.style = eng::ParticleStyle::Money;
  fx.count = 16;
  fx.lifetime = 2.f;
  fx.gravity = 3.f;
  fx.transform().setPosition(Vec3(1.f, 4.f, 2.f));
  ts.awake();
  // The buffers have more room than the 16 particles, so the returned count comes from the effect
  // and not from the buffer's size.
  std::vector<eng::ParticleSample> a(64), b(64), c(64);
  EXPECT_EQ(eng::ParticleSampler::sample(fx, ts.now(), a), 0u) << "not played";

  fx.play();
  // The sampler takes the moment as an argument, so the test can look at any time after the start
  // without stepping the scene.
  const double t = fx.playStarted() + 0.5;
  ASSERT_EQ(eng::ParticleSampler::sample(fx, t, a), 16u);
  (void)ts.scene.random().range(0.f, 1.f);  // the scene's random source moves on
  ASSERT_EQ(eng::ParticleSampler::sample(fx, t, b), 16u);
  for (int i = 0; i < 16; ++i) {
    // Equality is exact: the same effect, play count and moment must repeat the same arithmetic.
    EXPECT_EQ(a[i].position, b[i].position);
    // The limit is the starting height 4 plus the distance fx.speed covers in the 0.5 seconds
    // sampled.
    EXPECT_LT(a[i].position.y, 4.f + fx.speed * 0.5f) << "gravity pulls them down";
  }
  EXPECT_NE(a[0].position, a[1].position) << "particles differ from each other";

  fx.play();  // the second play throws them another way
  ASSERT_EQ(eng::ParticleSampler::sample(fx, fx.playStarted() + 0.5, c), 16u);
  int moved = 0;
  // At least 13 of the 16 have to land elsewhere, which leaves room for a few that happen to
  // coincide.
  for (int i = 0; i < 16; ++i) moved += a[i].position != c[i].position ? 1 : 0;
  EXPECT_GT(moved, 12);

  EXPECT_EQ(eng::ParticleSampler::sample(fx, fx.playStarted() + 2.01, c), 0u) << "all died";
  fx.stop();
  // At 0.5 seconds the particles would still be within their 2 second lifetime, so the zero comes
  // from stop() and not from age.
  EXPECT_EQ(eng::ParticleSampler::sample(fx, fx.playStarted() + 0.5, c), 0u) << "stopped";
}

TEST(ParticleSampler, ALoopKeepsAboutCountTimesLifetimeOverDurationAlive) {
  test::TestScene ts;
  auto& fx = ts.add<eng::ParticleEffect>("Smoke");
  fx.loop = true;
  fx.duration = 0.5f;
  fx.count = 10;
  fx.lifetime = 1.2f;  // longer than a period: several cycles alive at once
  fx.endColor = eng::Color(0.f);
  ts.awake();
  fx.play();
  std::vector<eng::ParticleSample> out(256);
  // The loop emits 10 particles per 0.5 seconds, or 20 a second, so 0.24 seconds yields 4.8, at
  // most 5.
  EXPECT_LE(eng::ParticleSampler::sample(fx, fx.playStarted() + 0.24, out), 5u) << "filling up";
  for (double at : {3.0, 7.77, 100.13}) {
    // Once filled, about 10 * 1.2 / 0.5 = 24 particles are alive, and one either way is accepted.
    // The late moments show that the number doesn't drift as cycles pass.
    const std::size_t n = eng::ParticleSampler::sample(fx, fx.playStarted() + at, out);
    EXPECT_GE(n, 23u) << at;
    EXPECT_LE(n, 25u) << at;
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_GE(out[i].color.a, 0.f);
      EXPECT_LE(out[i].color.a, 1.f);
    }
  }
  // About 24 particles are alive at this moment, so a buffer of 3 must cap both the writes and the
  // returned count.
  std::vector<eng::ParticleSample> few(3);
  EXPECT_EQ(eng::ParticleSampler::sample(fx, fx.playStarted() + 3.0, few), 3u) << "no overrun";
}

// Legs swing against each other and each arm against its leg, about the top of the limb.
TEST(RunningPose, LimbsSwingAboutTheirTopsInOpposition) {
  auto limb = [](eng::PoseSlot slot, float x) {
    eng::ModelPart p;
    p.shape = Shape::Box;
    // Centred at 0.3 with a height of 0.6, the limb reaches from y = 0 to its pivot at y = 0.6.
    p.position = Vec3(x, 0.3f, 0.f);
    p.size = Vec3(0.2f, 0.6f, 0.2f);
    p.pose = slot;
    return p;
  };
  auto foot = [](const eng::ModelPart& p, float swing) {
    // The part's matrix maps the unit cube to the placed limb, so local y = -0.5 is its bottom end
    // and +0.5, used by hip, its top.
    return Vec3(eng::partMatrix(p, swing) * eng::Vec4(0.f, -0.5f, 0.f, 1.f));
  };
  auto hip = [](const eng::ModelPart& p, float swing) {
    return Vec3(eng::partMatrix(p, swing) * eng::Vec4(0.f, 0.5f, 0.f, 1.f));
  };
  const auto legL = limb(eng::PoseSlot::LegLeft, -0.1f), legR = limb(eng::PoseSlot::LegRight, 0.1f);
  const auto armL = limb(eng::PoseSlot::ArmLeft, -0.3f), body = limb(eng::PoseSlot::Body, 0.f);
  EXPECT_NEAR(glm::length(hip(legL, 1.f) - hip(legL, 0.f)), 0.f, 1e-5f) << "the hip stays";
  EXPECT_NEAR(foot(legL, 0.f).z, 0.f, 1e-5f) << "no swing: straight down";
  const float l = foot(legL, 1.f).z, r = foot(legR, 1.f).z, a = foot(armL, 1.f).z;
  EXPECT_GT(std::abs(l), 0.25f);  // sin(35 deg) * 0.6
  // A negative product means the two feet are on opposite sides of z = 0, whichever of them goes
  // forward.
  EXPECT_LT(l * r, 0.f) << "legs swing against each other";
  EXPECT_LT(l * a, 0.f) << "the left arm swings against the left leg";
  EXPECT_EQ(eng::partMatrix(body, 1.f), eng::partMatrix(body, 0.f)) << "the body does not swing";
}

}  // namespace
