#include "app/CashlapHooks.h"

#include <cstdio>
#include <string>

#include "app/Bot.h"
#include "engine/render/Camera.h"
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

eng::GameHooks cashlapHooks() {
  eng::GameHooks hooks;
  hooks.programName = "cashlap";
  hooks.version = CASHLAP_VERSION;
  hooks.bundledScene = CASHLAP_CONTENT_DIR "/scene.json";
  hooks.extraFlags = {"--no-bot", "--bot"};
  hooks.registerComponents = [] { game::registerGameComponents(); };
  hooks.afterLoad = [](eng::Scene& scene, const eng::Options& o) {
    // Without a pointer script a headless game plays itself; a window waits for its player
    // unless asked.
    bool bot = o.input.empty() && o.headless;
    for (const auto& f : o.extra) {
      if (f == "--no-bot") bot = false;
      if (f == "--bot") bot = true;
    }
    if (bot) scene.createObject("Bot").addComponent<app::Bot>();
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
  return hooks;
}

}  // namespace app
