#include "app/CashlapHooks.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/Bot.h"
#include "engine/audio/AudioSystem.h"
#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/UiInput.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"
#include "game/flow/GameStatus.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/input/TouchSensor.h"

namespace app {

std::optional<eng::Vec2> pushButtonScreenPoint(eng::Scene& scene) {
  // Runs only while a key is held: a walk over the components is cheap enough and never stale.
  for (eng::Component* c : scene.components()) {
    auto* sensor = dynamic_cast<game::TouchSensor*>(c);
    if (!sensor || !sensor->sensor || !sensor->gameObject().activeInHierarchy()) continue;
    auto* cam = sensor->gameObject().getComponent<eng::Camera>();
    if (!cam) continue;
    const eng::Vec2 screen = scene.input().screenSize();
    const eng::Vec3 p = cam->worldToScreenPoint(sensor->sensor->transform().position(), screen);
    if (p.z < 0.f || p.z > 1.f || p.x < 0.f || p.y < 0.f || p.x > screen.x || p.y > screen.y)
      return std::nullopt;
    return eng::Vec2(p.x, p.y);
  }
  return std::nullopt;
}

eng::Result<std::unique_ptr<eng::Scene>> loadHeadlessGame(const std::string& path,
                                                          eng::Platform& platform,
                                                          std::uint64_t seed, Bot::Kind bot,
                                                          bool traceInMemory,
                                                          const HumanTraits& traits) {
  static const bool registered = [] {
    eng::registerEngineComponents();
    game::registerGameComponents();
    return true;
  }();
  (void)registered;
  eng::SceneSetup setup;
  setup.seed = seed;
  setup.prepare = [&](eng::Scene& s) {
    if (traceInMemory) s.trace().toMemory(true);
    s.setPlatform(&platform);
    eng::AudioSystem::install(s, eng::AudioSystem::Output::Null);
    s.system<eng::PhysicsWorld>();
  };
  auto loaded = eng::loadSceneFile(path, setup);
  if (!loaded) return loaded;
  eng::Scene& scene = **loaded;
  if (bot != Bot::Kind::Off)
    scene.addSystem(std::make_unique<Bot>(bot, seed, BotSight::of(scene), traits));
  // After every pointer source, as in the driver.
  scene.addSystem(std::make_unique<eng::UiInput>());
  return loaded;
}

int checkBotOptions(int argc, const char* const* argv, const eng::GameHooks& hooks) {
  auto parsed = eng::parseOptions(argc, argv, hooks.extraFlags, hooks.extraValueOptions);
  if (!parsed) return 0;  // the driver reports the usage error itself
  for (const auto& [name, value] : parsed->extraValues) {
    if (name != "--bot") continue;
    if (!Bot::parseKind(value)) {
      std::fprintf(stderr, "cashlap: --bot wants careful, random, human or off, got '%s'\n",
                   value.c_str());
      return eng::kExitUsage;
    }
    if (!parsed->input.empty() && value != "off") {
      std::fprintf(stderr, "cashlap: use either --input or --bot, not both\n");
      return eng::kExitUsage;
    }
  }
  return 0;
}

eng::GameHooks cashlapHooks() {
  eng::GameHooks hooks;
  hooks.programName = "cashlap";
  hooks.version = CASHLAP_VERSION;
  hooks.bundledScene = CASHLAP_CONTENT_DIR "/scene.json";
  hooks.extraValueOptions = {"--bot"};
  hooks.extraHelp =
      "  --bot KIND         who plays: careful, random, human or off (default: careful\n"
      "                     in a headless run without --input, off in a window)\n";
  hooks.registerComponents = [] { game::registerGameComponents(); };
  hooks.afterLoad = [](eng::Scene& scene, const eng::Options& o) {
    // Without a pointer script a headless game plays itself; a window waits for its player
    // unless asked. The kind was checked before anything ran (checkBotOptions).
    Bot::Kind kind = o.input.empty() && o.headless ? Bot::Kind::Careful : Bot::Kind::Off;
    for (const auto& [name, value] : o.extraValues)
      if (name == "--bot") kind = Bot::parseKind(value).value_or(Bot::Kind::Off);
    if (kind != Bot::Kind::Off)
      scene.addSystem(std::make_unique<Bot>(kind, o.seed, BotSight::of(scene)));
  };
  hooks.summary = [](eng::Scene& scene, std::FILE* out) {
    eng::Trace& t = scene.trace();
    std::fprintf(out, "runners sent %llu, laps %llu, crashes %llu\n",
                 static_cast<unsigned long long>(t.count("send")),
                 static_cast<unsigned long long>(t.count("lap")),
                 static_cast<unsigned long long>(t.count("crash")));
    if (game::Root* root = game::Root::ins; root && root->manager && root->lvl) {
      std::fprintf(out, "status %s, level %d of %zu, public temper %.0f\n",
                   std::string(game::toString(root->manager->Status)).c_str(),
                   root->lvl->levelToBeLoaded() + 1, root->lvl->lvlList.size(),
                   root->lvl->PublicTemper);
    }
  };
  hooks.actionPoint = pushButtonScreenPoint;
  hooks.makeRenderer = [](eng::AppBackend& backend) {
    return eng::makeGlRenderer(backend.glLoader(), backend.glEs(),
                               CASHLAP_CONTENT_DIR "/fonts/DejaVuSans-Bold.ttf");
  };
  return hooks;
}

}  // namespace app
