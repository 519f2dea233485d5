// The Cash Lap program: the headless driver on the bundled scene (the window comes later).
#include <cstdio>
#include <memory>

#include "app/Bot.h"
#include "engine/app/Driver.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"
#include "game/flow/GameStatus.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"

int main(int argc, char** argv) {
  eng::GameHooks hooks;
  hooks.programName = "cashlap";
  hooks.version = CASHLAP_VERSION;
  hooks.bundledScene = CASHLAP_CONTENT_DIR "/scene.json";
  hooks.extraValueOptions = {"--bot"};
  hooks.extraHelp =
      "  --bot KIND         who plays: careful (default without --input), random or off\n";
  hooks.registerComponents = [] { game::registerGameComponents(); };
  hooks.afterLoad = [](eng::Scene& scene, const eng::Options& o) {
    // Without a pointer script the game plays itself; the options were checked in main.
    app::Bot::Kind kind = o.input.empty() ? app::Bot::Kind::Careful : app::Bot::Kind::Off;
    for (const auto& [name, value] : o.extraValues)
      if (name == "--bot") kind = *app::Bot::parseKind(value);
    if (kind != app::Bot::Kind::Off) scene.addSystem(std::make_unique<app::Bot>(kind, o.seed));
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
  // The bot's kind is checked before anything runs: a bad value is a usage error.
  if (auto parsed = eng::parseOptions(argc, argv, hooks.extraFlags, hooks.extraValueOptions)) {
    for (const auto& [name, value] : parsed->extraValues) {
      if (name != "--bot") continue;
      if (!app::Bot::parseKind(value)) {
        std::fprintf(stderr, "cashlap: --bot wants careful, random or off, got '%s'\n",
                     value.c_str());
        return eng::kExitUsage;
      }
      if (!parsed->input.empty() && value != "off") {
        std::fprintf(stderr, "cashlap: use either --input or --bot, not both\n");
        return eng::kExitUsage;
      }
    }
  }
  return eng::runMain(argc, argv, hooks);
}
