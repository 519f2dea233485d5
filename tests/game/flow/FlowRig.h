#pragma once
// A small game-flow scene: service root, status holder, level manager with a few levels,
// progress store, audio manager with the clips the flow plays, and a platform whose
// preferences store can be seeded before the scene wakes up.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefsManager.h"
#include "game/flow/Root.h"
#include "tests/support/TestScene.h"

namespace test {

struct FlowRig {
  eng::Platform platform;  // outlives the scene
  TestScene ts;
  game::Root* root = nullptr;
  game::Gamemanager* manager = nullptr;
  game::LevelManager* lvl = nullptr;
  game::PrefsManager* prefs = nullptr;
  game::AudioManager* audio = nullptr;
  std::vector<game::Level*> levels;

  /// Builds the scene with `levelCount` levels; call awake() (or step()) after seeding prefs.
  explicit FlowRig(int levelCount = 3, bool withPlatform = true) {
    ts.dt = 0.1f;
    ts.scene.trace().toMemory();
    if (withPlatform) ts.scene.setPlatform(&platform);
    auto& rootObj = ts.make("Root");
    root = &rootObj.addComponent<game::Root>();
    manager = &ts.add<game::Gamemanager>("Gamemanager");
    lvl = &ts.add<game::LevelManager>("LevelManager");
    prefs = &ts.add<game::PrefsManager>("Prefs");
    auto& audioObj = ts.make("Audio");
    audio = &audioObj.addComponent<game::AudioManager>();
    auto& temp = ts.make("audioTemp");
    temp.addComponent<eng::SoundSource>();
    audio->audioTemp = &temp;
    audio->self = &ts.make("music").addComponent<eng::SoundSource>();
    audio->self->setClip(clip("music", 60.f));
    audio->WrongSound = clip("WrongSound", 0.4f);
    audio->LevelClear = clip("LevelClear", 0.8f);
    for (int i = 0; i < levelCount; ++i) {
      auto& o = ts.make("Level" + std::to_string(i));
      o.transform().setPosition(eng::Vec3(123.f, 1.5f + static_cast<float>(i), -2.f));
      auto& l = o.addComponent<game::Level>();
      l.LeveTime = 30.f;
      levels.push_back(&l);
    }
    root->manager = manager;
    root->lvl = lvl;
    root->audioM = audio;
    root->prefs = prefs;
    manager->root = root;
    lvl->root = root;
    lvl->lvlList = levels;
  }

  eng::SoundClip* clip(const std::string& name, float seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 1000.f), 0.f);
    return ts.scene.assets().add(name, std::make_unique<eng::SoundClip>(std::move(samples), 1000));
  }

  eng::Prefs& store() { return platform.prefs(); }
  void awake() { ts.awake(); }
  void step(int n = 1) { ts.step(n); }

  float x(int level) const {
    return levels[static_cast<std::size_t>(level)]->transform().position().x;
  }
  game::GameStatus status() const { return manager->Status; }

  /// Starts the level to play the way the screen flow does, and lets its first frame run.
  void play() {
    manager->LoadLevel();
    step();
  }
  void anger(int n) {
    for (int i = 0; i < n; ++i) lvl->ReportAnger();
  }

  /// The trace, one short string per event: "status:InLevel", "temper:5", "sound:WrongSound",
  /// "level:load:0", "level:clear:0>1", "level:fail:0", "prefs:save:Level=1", "prefs:deleteAll".
  std::vector<std::string> events(const std::vector<std::string>& kinds = {});
};

/// The value of `key` in one trace line (text without quotes), or "" when absent.
std::string traceField(const std::string& line, const std::string& key);

}  // namespace test
