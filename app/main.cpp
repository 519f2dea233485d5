// The Cash Lap program: the headless driver on the bundled scene (the window comes later).
#include <cstdio>

#include "app/Bot.h"
#include "engine/app/Driver.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"
#include "game/flow/GameStatus.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/BrowserMain.h"
#endif

int main(int argc, char** argv) {
  eng::GameHooks hooks;
  hooks.programName = "cashlap";
  hooks.version = CASHLAP_VERSION;
  hooks.bundledScene = CASHLAP_CONTENT_DIR "/scene.json";
  hooks.extraFlags = {"--no-bot"};
  hooks.registerComponents = [] { game::registerGameComponents(); };
  hooks.afterLoad = [](eng::Scene& scene, const eng::Options& o) {
    // Without a pointer script the game plays itself.
    bool bot = o.input.empty();
    for (const auto& f : o.extra)
      if (f == "--no-bot") bot = false;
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
#ifdef __EMSCRIPTEN__
  // In a web page the arguments come from the page's address (see app/web/index.html).
  return eng::runBrowserMain(argc, argv, hooks);
#else
  return eng::runMain(argc, argv, hooks);
#endif
}
