// The bundled scene's sounds: every sound name is filled, nothing reaches full scale, and the
// clips that play looping (engines, footsteps, music) join without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/platform/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/GameComponents.h"
#include "game/audio/AudioManager.h"
#include "game/runs/Unit.h"

namespace {

struct BundledSounds {
  eng::Platform platform;
  std::unique_ptr<eng::Scene> scene;
  game::AudioManager* audio = nullptr;

  BundledSounds() {
    eng::registerEngineComponents();
    game::registerGameComponents();
    eng::SceneSetup setup;
    setup.prepare = [this](eng::Scene& s) {
      s.setPlatform(&platform);
      eng::AudioSystem::install(s, eng::AudioSystem::Output::Null);
    };
    auto loaded = eng::loadSceneFile(CASHLAP_CONTENT_DIR "/scene.json", setup);
    if (!loaded) {
      ADD_FAILURE() << loaded.error().message;
      return;
    }
    scene = std::move(*loaded);
    audio = game::AudioManager::ins;
  }
};

float peakOf(const eng::SoundClip& c) {
  float p = 0.f;
  for (float v : c.samples()) p = std::max(p, std::fabs(v));
  return p;
}

const char* const kNames[] = {
    "Click",       "Push",          "CarKey",    "CarIgnition",      "MessageAlert", "Alert",
    "PoliceSiren", "CarEngineLoop", "MoneyRain", "MoneyCollect",     "LevelClear",   "SuckedIn",
    "NitroBoost",  "TrainHorn",     "TrainBell", "TrainEnigne",      "HumanSteps",   "HumanCollide",
    "Money",       "Angry",         "Horn",      "NotificationSoft", "Star1",        "Star2",
    "Star3",       "DayNoti",       "DarkNoti",  "BgRunChase",       "BurglarAlarm", "CorrectSound",
    "WrongSound",  "AlarmSound",    "MetalHit",  "SoftTing",         "ItemCollect"};

TEST(BundledSounds, EveryNameSelectsAnAudibleClipAndTheRandomOnesVary) {
  BundledSounds b;
  ASSERT_TRUE(b.audio);
  static_assert(std::size(kNames) == 35);
  for (const char* name : kNames) {
    const eng::SoundClip* c = b.audio->clipFor(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_GT(peakOf(*c), 0.1f) << name;
    EXPECT_GT(c->length(), 0.02f) << name;
  }
  for (const auto* variants : {&b.audio->Money, &b.audio->Angry, &b.audio->Horn}) {
    const std::set<const eng::SoundClip*> distinct(variants->begin(), variants->end());
    EXPECT_GE(distinct.size(), 2u);
    EXPECT_EQ(distinct.count(nullptr), 0u);
    // Variants of one name are different sounds, not copies.
    for (const auto* a : distinct)
      for (const auto* c : distinct)
        if (a != c) {
          EXPECT_NE(a->samples(), c->samples());
        }
  }
}

TEST(BundledSounds, NoClipReachesFullScale) {
  BundledSounds b;
  ASSERT_TRUE(b.scene);
  int clips = 0;
  b.scene->assets().forEach<eng::SoundClip>([&](const eng::SoundClip& c) {
    ++clips;
    // -1 dBFS: headroom for the device's resampling.
    EXPECT_LE(peakOf(c), 0.891f) << c.assetName();
  });
  EXPECT_GT(clips, 35);
}

TEST(BundledSounds, LoopingClipsJoinWithoutAClick) {
  BundledSounds b;
  ASSERT_TRUE(b.audio);
  // What plays looping: the music, the traffic's engines and every runner body's engine.
  std::set<const eng::SoundClip*> loops = {b.audio->self->clip(), b.audio->clipFor("CarEngineLoop"),
                                           b.audio->clipFor("TrainEnigne")};
  const eng::GameObject* fleet = b.scene->find("/Fleet");
  ASSERT_NE(fleet, nullptr);
  for (const eng::Transform* slot : fleet->transform().children())
    for (const eng::Transform* body : slot->children())
      if (const auto* u = body->gameObject().getComponent<game::Unit>())
        loops.insert(b.audio->clipFor(u->EngineName));
  EXPECT_GE(loops.size(), 5u);  // music, car, train, and the human's and bike's own
  for (const eng::SoundClip* c : loops) {
    ASSERT_NE(c, nullptr);
    const auto& s = c->samples();
    const auto win = static_cast<std::size_t>(c->sampleRate() / 100);  // 10 ms
    ASSERT_GT(s.size(), 20 * win);
    // No step: the last sample leads into the first like any two neighbours.
    float inside = 0.f;
    for (std::size_t i = 1; i < s.size(); ++i)
      inside = std::max(inside, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), inside) << c->assetName();
    // No gap: a loop that is still sounding at its end goes on sounding from its first
    // sample, instead of fading out and in again (a clip rendered without its loop rule fades
    // both edges to silence).
    double all = 0, tail = 0;
    for (float v : s) all += double(v) * v;
    for (std::size_t i = s.size() - 2 * win; i < s.size(); ++i) tail += double(s[i]) * s[i];
    const double level = std::sqrt(all / double(s.size()));
    if (std::sqrt(tail / double(2 * win)) > 0.3 * level) {
      const float edge = std::max(
          {std::fabs(s[0]), std::fabs(s[1]), std::fabs(s[s.size() - 2]), std::fabs(s.back())});
      EXPECT_GT(edge, 0.1 * level) << c->assetName();
    }
  }
}

}  // namespace
