// The bot: its forecast of where a lap meets a trip, its guess of the traffic timetable, and
// the bot playing the bundled scene through the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/CashlapHooks.h"
#include "app/CrossingForecast.h"
#include "app/SendSchedule.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/UiInput.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/GameComponents.h"

namespace {

using app::CrossingForecast;
using app::Footprint;
using app::SendSchedule;

// A runner crossing a road at right angles: it drives from (0, -10) to (0, 10) in 2 s and is
// on the crossing at t = 1; a vehicle drives from (-10, 0) to (10, 0) in 4 s and is on the
// crossing 2 s after its send.
CrossingForecast crossing() {
  CrossingForecast f;
  CrossingForecast::Runner r;
  r.route = {{0.f, -10.f}, {0.f, 10.f}};
  r.pace = 0.1f;
  r.delay = 0.f;
  r.radius = 0.5f;
  CrossingForecast::Traffic t;
  t.path = {{-10.f, 0.f}, {10.f, 0.f}};
  t.pace = 0.2f;
  f.plan(r, t, 0.f);
  return f;
}

TEST(CrossingForecast, AVehicleMeetsTheRunnerOnlyWhenBothAreOnTheCrossing) {
  // A car 2 wide and 4 long heading +x (yaw 90) meets the runner when sent 0.35..1.65 s before
  // the launch. A zone 3 units ahead of it makes it dangerous later (sent up to 0.25 s after
  // the launch) and harmless early; turned to head +z (yaw 0) it is long across the runner's
  // way and short along the road, so its window narrows to 0.45..1.55 s.
  const Footprint car{90.f, {{{0.f, 0.f}, {1.f, 2.f}}}};
  const Footprint ahead{90.f, {{{0.f, 3.f}, {1.f, 2.f}}}};
  const Footprint sideways{0.f, {{{0.f, 0.f}, {1.f, 2.f}}}};
  struct Case {
    const Footprint* f;
    float offset;
    bool meets;
  } cases[] = {
      {&car, -1.f, true},        {&car, -0.4f, true},       {&car, -0.3f, false},
      {&car, -1.7f, false},      {&car, 1.5f, false},       {&car, -3.f, false},
      {&ahead, 0.2f, true},      {&ahead, -1.3f, false},    {&sideways, -1.f, true},
      {&sideways, -0.4f, false}, {&sideways, -1.6f, false},
  };
  CrossingForecast f = crossing();
  for (const Case& c : cases)
    EXPECT_EQ(f.meets(*c.f, c.offset), c.meets) << "yaw " << c.f->yaw << " offset " << c.offset;
  EXPECT_NEAR(f.lapSeconds(), 2.f, 0.03f);
  EXPECT_NEAR(f.elapsedAt({-5.f, 0.f}), 1.f, 0.03f);
}

TEST(CrossingForecast, TheLegsEasingMovesTheMomentOfTheCrossing) {
  // Eased in, the runner is slow at first and reaches the middle of its leg late: a vehicle on
  // the crossing 1 s after the launch misses it, one there 0.3 s later meets it.
  const eng::Curve easeIn = eng::Curve::easeIn();
  CrossingForecast f;
  CrossingForecast::Runner r;
  r.route = {{0.f, -10.f}, {0.f, 10.f}};
  r.pace = 0.1f;
  r.delay = 0.f;
  r.radius = 0.5f;
  r.curve = &easeIn;
  f.plan(r, {{{-10.f, 0.f}, {10.f, 0.f}}, 0.1f}, 0.f);
  const Footprint car{90.f, {{{0.f, 0.f}, {1.f, 2.f}}}};
  const float middle = 2.f * [&] {  // the elapsed fraction at which easeIn reaches one half
    float lo = 0.f, hi = 1.f;
    for (int i = 0; i < 40; ++i) (easeIn.evaluate((lo + hi) / 2) < 0.5f ? lo : hi) = (lo + hi) / 2;
    return lo;
  }();
  ASSERT_GT(middle, 1.2f);
  EXPECT_TRUE(f.meets(car, middle - 1.f));
  EXPECT_FALSE(f.meets(car, 0.f));
}

// Every future drawn from `s` at `now`, over a horizon of 30 s.
std::vector<std::vector<double>> futures(const SendSchedule& s, double now) {
  eng::Random random(7);
  std::vector<std::vector<double>> all;
  for (int i = 0; i < 200; ++i) {
    std::vector<double> out;
    s.draw(now, 30.0, random, out);
    all.push_back(out);
  }
  return all;
}

TEST(SendSchedule, FuturesKeepToTheTimetable) {
  struct Case {
    const char* name;
    SendSchedule::Kind kind;
    eng::Vec2 gap, light;
    double sentAt;  // < 0: nothing sent since the restart at 0
    SendSchedule::Phase phase;
    double phaseAt;
    double now;
    double first;        // no send before this
    double firstLatest;  // the first send is no later than this
    double minGap;       // no two sends closer than this
  } cases[] = {
      // Vehicles one drawn gap apart, the first one gap after the start.
      {"direct", SendSchedule::Kind::Direct, {2, 3}, {0, 0}, -1, {}, 0, 1.0, 2.0, 3.0, 2.0},
      // Waited 1.5 s since the last one already: the next is still within its gap.
      {"direct waited", SendSchedule::Kind::Direct, {2, 3}, {0, 0}, 5, {}, 0, 6.5, 7.0, 8.0, 2.0},
      // Trains come at least the 4 s of their warning apart, even with short gaps.
      {"train", SendSchedule::Kind::Train, {1, 2}, {0, 0}, -1, {}, 0, 0.5, 4.0, 4.0, 4.0},
      // Green at 10 for 4..6 s, hold 1 s, then the first gap: nothing before 16.
      {"light go",
       SendSchedule::Kind::Light,
       {1, 2},
       {4, 6},
       -1,
       SendSchedule::Phase::Go,
       10,
       10.0,
       16.0,
       19.0,
       1.0},
      // Red since 10: the first vehicle one gap later.
      {"light stop",
       SendSchedule::Kind::Light,
       {1, 2},
       {4, 6},
       -1,
       SendSchedule::Phase::Stop,
       10,
       10.0,
       11.0,
       12.0,
       1.0},
  };
  for (const Case& c : cases) {
    SendSchedule s;
    s.setLevel(c.kind, c.gap, c.light);
    s.restart(0.0);
    if (c.sentAt >= 0) s.sent(c.sentAt);
    if (c.kind == SendSchedule::Kind::Light) s.lightPhase(c.phase, c.phaseAt);
    for (const auto& f : futures(s, c.now)) {
      ASSERT_FALSE(f.empty()) << c.name;
      EXPECT_GE(f.front(), c.first - 1e-9) << c.name;
      EXPECT_LE(f.front(), c.firstLatest + 1e-9) << c.name;
      for (std::size_t i = 1; i < f.size(); ++i)
        EXPECT_GE(f[i] - f[i - 1], c.minGap - 1e-9) << c.name;
    }
  }
  SendSchedule none;
  for (const auto& f : futures(none, 3.0)) EXPECT_TRUE(f.empty());
}

TEST(SendSchedule, ALightLevelSendsNothingWhileTheLightIsGreen) {
  SendSchedule s;
  s.setLevel(SendSchedule::Kind::Light, {0.5f, 1.f}, {3.f, 3.f});
  s.restart(0.0);
  s.lightPhase(SendSchedule::Phase::Stop, 0.0);
  // Red for 3 s of gaps, ready 1 s, green exactly 3 s, hold 1 s: the first red phase's gaps
  // end at 3..4 s, so nothing comes in (4, 8] and (8+, 9] whatever the draws.
  for (const auto& f : futures(s, 0.0))
    for (double t : f) {
      EXPECT_FALSE(t > 4.0 + 1e-9 && t < 8.0 + 0.5 - 1e-9) << t;
    }
}

// The bundled scene played by a bot for `seconds`, with the saved progress at `level`.
struct Played {
  eng::Platform platform;
  std::unique_ptr<eng::Scene> scene;
  app::Bot* bot = nullptr;

  Played(app::Bot::Kind kind, int level, std::uint64_t seed,
         const std::function<void(eng::Scene&)>& before = {}, const app::HumanTraits& traits = {}) {
    platform.prefs().setInt("Level", level);
    auto loaded = app::loadHeadlessGame(CASHLAP_CONTENT_DIR "/scene.json", platform, seed, kind,
                                        true, traits);
    if (!loaded) {
      ADD_FAILURE() << loaded.error().message;
      return;
    }
    scene = std::move(*loaded);
    if (before) before(*scene);
    bot = scene->findSystem<app::Bot>();
  }
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) scene->frame(1.f / 60);
  }
};

TEST(Bot, CarefulBotStartsTheLevelAndSendsRunnersThroughTheTouchSensor) {
  // Moving the camera moves the button on screen: the bot still hits it, because it aims at
  // the button's projection, and every runner it sends comes through the touch sensor's ray.
  for (float shift : {0.f, 6.f}) {
    Played p(app::Bot::Kind::Careful, 0, 3, [shift](eng::Scene& s) {
      eng::Transform& cam = s.find("/Camera")->transform();
      cam.setPosition(cam.position() + eng::Vec3(shift, 0.f, 0.f));
    });
    ASSERT_TRUE(p.scene);
    p.run(30.0);
    eng::Trace& t = p.scene->trace();
    EXPECT_EQ(t.count("level"), 1u) << shift;  // the start screen's play button, then level 1
    EXPECT_GE(t.count("send"), 6u) << shift;
    EXPECT_EQ(t.count("crash"), 0u) << shift;  // the first level has no traffic
    EXPECT_GE(p.bot->taps(), t.count("send"));
  }
  // With the button's sensor off the screen nothing can be sent.
  Played away(app::Bot::Kind::Careful, 0, 3, [](eng::Scene& s) {
    s.find("/Camera")->transform().setEulerAngles(eng::Vec3(-60.f, 0.f, 0.f));
  });
  away.run(20.0);
  EXPECT_EQ(away.scene->trace().count("send"), 0u);
}

TEST(Bot, CarefulBotCrashesFarLessThanRandomTapsOnTrafficLevels) {
  // Level 2 sends vehicles at random gaps across both sides of the route.
  std::uint64_t careful = 0, carefulSent = 0, random = 0, randomSent = 0;
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    Played c(app::Bot::Kind::Careful, 1, seed);
    c.run(45.0);
    careful += c.scene->trace().count("crash");
    carefulSent += c.scene->trace().count("send");
    Played r(app::Bot::Kind::Random, 1, seed);
    r.run(45.0);
    random += r.scene->trace().count("crash");
    randomSent += r.scene->trace().count("send");
  }
  EXPECT_GE(carefulSent, 20u);
  EXPECT_GE(randomSent, 20u);
  EXPECT_LE(careful * 10, carefulSent);  // at most one run in ten
  EXPECT_GT(random * carefulSent, 3 * careful * randomSent + 1);
}

TEST(Bot, PlayIsTheSameEveryTimeInOneProcess) {
  // The physics backend's memory, the service root and the bot's own choices are process-wide
  // or seeded: a second and a third run of the same game in the same process give the same
  // trace, event for event, while another seed gives another game.
  auto hashOf = [](std::uint64_t seed) {
    Played p(app::Bot::Kind::Careful, 1, seed);
    p.run(40.0);
    EXPECT_GE(p.scene->trace().count("send"), 5u);
    return p.scene->trace().hash();
  };
  const std::uint64_t first = hashOf(4);
  EXPECT_EQ(hashOf(4), first);
  EXPECT_NE(hashOf(5), first);
  EXPECT_EQ(hashOf(4), first);
}

// Game times of the trace's events named `ev`, from the level's load on.
std::vector<double> timesOf(const eng::Trace& trace, const std::string& ev) {
  std::vector<double> out;
  bool loaded = false;
  const std::string tag = "\"ev\":\"" + ev + "\"";
  for (const std::string& l : trace.lines()) {
    if (l.find("\"ev\":\"level\"") != std::string::npos &&
        l.find("\"op\":\"load\"") != std::string::npos)
      loaded = true;
    if (loaded && l.find(tag) != std::string::npos)
      out.push_back(std::stod(l.substr(l.find("\"t\":") + 4)));
  }
  return out;
}

TEST(Bot, HumanBotTapsAReactionTimeAfterTheCarefulBot) {
  // On the first level (no traffic) both bots see the same chance at the same moment: the level
  // has settled and a runner is ready. The careful bot taps at once; the human-like bot a
  // reaction time later (0.25 +/- 0.08 s, here never late), and after each tap it looks again
  // only once its finger is up, so its second runner follows a reaction time after the careful
  // bot's pace of one tap every 0.3 s. The reaction is drawn afresh for each tap.
  app::HumanTraits steady;
  steady.lateChance = 0.f;
  steady.hurryChance = 0.f;
  const double frame = 1.0 / 60;
  std::vector<double> lags;
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    Played careful(app::Bot::Kind::Careful, 0, seed);
    Played human(app::Bot::Kind::Human, 0, seed, {}, steady);
    ASSERT_TRUE(careful.scene && human.scene);
    careful.run(8.0);
    human.run(8.0);
    const auto c = timesOf(careful.scene->trace(), "send");
    const auto h = timesOf(human.scene->trace(), "send");
    ASSERT_GE(c.size(), 2u);
    ASSERT_GE(h.size(), 2u);
    // The level loads at the same moment in both runs: the crowd's first walker (the scene's
    // own random draws) sets out at the same time.
    EXPECT_EQ(timesOf(careful.scene->trace(), "human").front(),
              timesOf(human.scene->trace(), "human").front())
        << seed;
    const double lag = h[0] - c[0];
    EXPECT_GE(lag, 0.17 - frame) << seed;
    EXPECT_LE(lag, 0.33 + frame) << seed;
    EXPECT_NEAR(c[1] - c[0], 0.3, frame + 1e-6) << seed;
    EXPECT_GE(h[1] - h[0], 0.3 + 0.17 - frame) << seed;
    EXPECT_LE(h[1] - h[0], 0.3 + 0.33 + 2 * frame) << seed;
    lags.push_back(lag);
  }
  EXPECT_GT(
      *std::max_element(lags.begin(), lags.end()) - *std::min_element(lags.begin(), lags.end()),
      0.03);
  // Late taps only ever add to the reaction: with the default traits no tap comes sooner.
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    Played careful(app::Bot::Kind::Careful, 0, seed);
    Played human(app::Bot::Kind::Human, 0, seed);
    careful.run(8.0);
    human.run(8.0);
    EXPECT_GE(timesOf(human.scene->trace(), "send").front() -
                  timesOf(careful.scene->trace(), "send").front(),
              0.17 - frame)
        << seed;
  }
}

TEST(Bot, HumanBotPlaysTheSameGameForASeedAndAnotherForAnotherSeed) {
  // Its reactions and misjudgements come from its own stream seeded by the run's seed: the same
  // seed replays the same game event for event, another seed gives another game, and it plays
  // other than the careful bot on the same seed.
  auto play = [](app::Bot::Kind kind, std::uint64_t seed) {
    Played p(kind, 1, seed);
    p.run(40.0);
    EXPECT_GE(p.scene->trace().count("send"), 5u);
    return std::make_pair(p.scene->trace().hash(), timesOf(p.scene->trace(), "send"));
  };
  const auto first = play(app::Bot::Kind::Human, 4);
  EXPECT_EQ(play(app::Bot::Kind::Human, 4), first);
  const auto other = play(app::Bot::Kind::Human, 5);
  EXPECT_NE(other.first, first.first);
  EXPECT_NE(other.second, first.second);
  EXPECT_NE(play(app::Bot::Kind::Careful, 4).second, first.second);
}

TEST(Bot, KindsByName) {
  EXPECT_EQ(app::Bot::parseKind("careful"), app::Bot::Kind::Careful);
  EXPECT_EQ(app::Bot::parseKind("random"), app::Bot::Kind::Random);
  EXPECT_EQ(app::Bot::parseKind("human"), app::Bot::Kind::Human);
  EXPECT_EQ(app::Bot::parseKind("off"), app::Bot::Kind::Off);
  EXPECT_FALSE(app::Bot::parseKind("Careful"));
  EXPECT_FALSE(app::Bot::parseKind(""));
}

}  // namespace
