/*
 * Fits the game to the engine's program by filling a table of hooks, and offers a separate way to
 * load a headless game from code. The command line is checked first; after loading, a bot may join
 * the scene, and a level account always does. The account notes cleared and failed levels from
 * status changes at the end of each frame, and the summary later combines it with the trace's
 * counts. botOf settles who plays, both for the engine's question and for adding the bot.
 */
#include "app/CashlapHooks.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "engine/app/AppBackend.h"
#include "engine/app/RunSetup.h"
#include "engine/audio/AudioSystem.h"
#include "engine/load/EngineComponents.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneSystem.h"
#ifndef __EMSCRIPTEN__
#include "engine/window/WindowBackend.h"
#endif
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
    // Uses the camera on the sensor's own object, whereas the bot's view takes the scene's main
    // camera. A sensor without one is passed over, but the first that has one decides: if its
    // button is off screen, no other is tried.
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
  // A static initialiser runs once per process, so loading several games in a row does not
  // register the components again.
  static const bool registered = [] {
    eng::registerEngineComponents();
    game::registerGameComponents();
    return true;
  }();
  (void)registered;
  // The program's own set-up of a headless run, on the default screen and frame time.
  const eng::Options defaults;
  const auto screen = eng::Vec2(static_cast<float>(defaults.screenWidth),
                                static_cast<float>(defaults.screenHeight));
  auto backend = eng::makeHeadlessBackend(screen);
  eng::RunSetup setup;
  setup.scenePath = path;
  setup.seed = seed;
  setup.traceDt = defaults.dt;
  setup.platform = &platform;
  // The set-up only borrows the backend, which stays alive in this function until setUpRun has
  // returned.
  setup.backend = backend.get();
  setup.audio = eng::AudioSystem::Output::Null;
  setup.trace = [traceInMemory](eng::Scene& s) {
    if (traceInMemory) s.trace().toMemory(true);
  };
  // The captures are copies, so the hook does not depend on the caller's `traits`. The bot has to
  // be made after loading, because BotSight::of searches the scene's components. It shares the
  // run's seed, but the decider mixes in constants of its own.
  setup.afterLoad = [bot, seed, traits](eng::Scene& s) {
    if (bot != Bot::Kind::Off)
      s.addSystem(std::make_unique<Bot>(bot, seed, BotSight::of(s), traits));
  };
  return eng::setUpRun(std::move(setup));
}

namespace {

// Who plays a run: --bot, else the bot in a headless run without a pointer script.
Bot::Kind botOf(const eng::Options& o) {
  // A window, or a run with a pointer script, defaults to Off. In the loop below the last --bot
  // wins, and text that does not parse counts as Off; checkBotOptions has refused such text
  // beforehand.
  Bot::Kind kind = o.input.empty() && o.headless ? Bot::Kind::Careful : Bot::Kind::Off;
  for (const auto& [name, value] : o.extraValues)
    if (name == "--bot") kind = Bot::parseKind(value).value_or(Bot::Kind::Off);
  return kind;
}

// Which levels a run cleared and failed, for its account: watched at the end of every frame,
// from the status changes that leave play.
class LevelAccount final : public eng::SceneSystem {
 public:
  void latePhase(eng::Scene&) override {
    game::Root* root = game::Root::ins;
    // Without the managers the frame is skipped and `was_` keeps the last status seen.
    if (!root || !root->manager || !root->lvl) return;
    const game::GameStatus now = root->manager->Status;
    // Only the frame on which play ends counts, so a status that lasts is recorded once. On a
    // clear the index is taken to have moved on already: 3 is stored as 2 and shown as level 3. On
    // a failure 3 is stored as it is and shown as level 4.
    if (was_ == game::GameStatus::InLevel && now == game::GameStatus::Transting)
      cleared.push_back(root->lvl->levelToBeLoaded() - 1);
    if (was_ == game::GameStatus::InLevel && now == game::GameStatus::Gameover)
      failed.push_back(root->lvl->levelToBeLoaded());
    was_ = now;
  }
  std::vector<int> cleared, failed;

 private:
  // Starting from Menu means the first frame cannot pass for the end of a level.
  game::GameStatus was_ = game::GameStatus::Menu;
};

// "1, 2 and 3" of level indices, counted from 1 as the player sees them (long lists end in
// "...").
std::string levelList(const std::vector<int>& v) {
  std::string s;
  constexpr std::size_t kShown = 8;
  for (std::size_t i = 0; i < v.size() && i < kShown; ++i) {
    // The test uses the full size, so a list cut at eight gets no "and": ten levels end in "7, 8
    // ... (10 in all)".
    if (i > 0) s += i + 1 == v.size() ? " and " : ", ";
    s += std::to_string(v[i] + 1);
  }
  if (v.size() > kShown) s += " ... (" + std::to_string(v.size()) + " in all)";
  return s;
}

}  // namespace

eng::Result<void> checkBotOptions(const eng::Options& o) {
  for (const auto& [name, value] : o.extraValues) {
    if (name != "--bot") continue;
    if (!Bot::parseKind(value))
      return eng::Error{"--bot wants careful, random, human or off, got '" +
                        eng::shownValue(value) + "'"};
    // "off" may go with a script because it adds no bot; any other kind would write the same
    // pointer as the script.
    if (!o.input.empty() && value != "off")
      return eng::Error{"use either --input or --bot, not both"};
  }
  return {};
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
  hooks.checkOptions = checkBotOptions;
  // Asks the same function as afterLoad, so what the engine is told and what is added cannot
  // disagree.
  hooks.playsItself = [](const eng::Options& o) { return botOf(o) != Bot::Kind::Off; };
  hooks.afterLoad = [](eng::Scene& scene, const eng::Options& o) {
    // Without a pointer script a headless game plays itself; a window waits for its player
    // unless asked. The kind was checked before anything ran (checkBotOptions).
    if (const Bot::Kind kind = botOf(o); kind != Bot::Kind::Off)
      scene.addSystem(std::make_unique<Bot>(kind, o.seed, BotSight::of(scene)));
    // Added whoever plays, since the summary prints nothing without it.
    scene.addSystem(std::make_unique<LevelAccount>());
  };
  hooks.summary = [](eng::Scene& scene, std::FILE* out) {
    const auto* account = scene.findSystem<LevelAccount>();
    game::Root* root = game::Root::ins;
    if (!account || !root || !root->manager || !root->lvl) return;
    const eng::Trace& t = scene.trace();
    std::string levels;
    auto named = [](const char* what, const std::vector<int>& v) {
      return std::string(what) + (v.size() == 1 ? " level " : " levels ") + levelList(v);
    };
    if (!account->cleared.empty()) levels = named("cleared", account->cleared);
    if (!account->failed.empty())
      levels += (levels.empty() ? "" : "; ") + named("failed", account->failed);
    if (levels.empty()) levels = "no level cleared or failed";
    const std::size_t count = root->lvl->lvlList.size();
    const int next = root->lvl->levelToBeLoaded();
    const bool playing = root->manager->Status == game::GameStatus::InLevel;
    // The clamp covers an index past the end: with 10 levels and next at 10 it gives 9, printed as
    // level 10 of 10. The inner max keeps the upper bound at 0 when the list is empty, as
    // std::clamp needs its bounds in order.
    std::fprintf(out, "%s; %s level %d of %zu\n", levels.c_str(), playing ? "playing" : "next up",
                 std::clamp(next, 0, std::max(static_cast<int>(count) - 1, 0)) + 1, count);
    // These figures come from the scene's trace, not from the account. The casts match the
    // arguments to %llu whatever integer type count returns.
    std::fprintf(out, "runners sent %llu: %llu laps, %llu crashes\n",
                 static_cast<unsigned long long>(t.count("send")),
                 static_cast<unsigned long long>(t.count("lap")),
                 static_cast<unsigned long long>(t.count("crash")));
  };
  hooks.actionPoint = pushButtonScreenPoint;
#ifndef __EMSCRIPTEN__
  // The Emscripten build does not include the window backend's header, so the hook is left at its
  // default there.
  hooks.openWindow = eng::makeWindowBackend;
#endif
  hooks.makeRenderer = [](eng::AppBackend& backend) {
    return eng::makeGlRenderer(backend.glLoader(), backend.glEs(),
                               CASHLAP_CONTENT_DIR "/fonts/DejaVuSans-Bold.ttf");
  };
  return hooks;
}

}  // namespace app
