#include "app/Bot.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/UiButton.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiTree.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/flow/GameStatus.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/LightSystem.h"
#include "game/hud/UiElements.h"
#include "game/input/TouchSensor.h"
#include "game/runs/CarManager.h"
#include "game/runs/CarUnit.h"
#include "game/runs/Unit.h"
#include "game/traffic/CopCar.h"
#include "game/traffic/TaxiCar.h"
#include "game/traffic/TraficManager.h"
#include "game/traffic/TrainUnit.h"

namespace app {

namespace {

constexpr double kLookEvery = 0.1;    // seconds between two looks at the traffic
constexpr double kAfterTap = 0.3;     // seconds before the next look after a tap
constexpr double kSettle = 0.3;       // seconds after a level starts before the first look
constexpr double kScreenFirst = 2.5;  // a screen is given this long to show
constexpr double kScreenAfter = 1.5;  // ...and this long to go after its button is tapped
constexpr double kScreenAgain = 0.5;  // nothing to tap yet: look again
constexpr float kMargin = 0.45f;      // scene units added around the runner
constexpr int kFutures = 24;          // possible futures of the traffic tried per look
constexpr float kRandomMin = 0.3f;    // the random bot's intervals between taps
constexpr float kRandomMax = 2.5f;

eng::Vec2 ground(eng::Vec3 p) {
  return eng::Vec2(p.x, p.z);
}

// The ground rectangles of every collider in the subtree of `root`, in the frame of `root`.
void collectBoxes(const eng::GameObject& root, const eng::GameObject& o,
                  std::vector<FootprintBox>& out) {
  const eng::Mat4 toRoot =
      glm::inverse(root.transform().localToWorld()) * o.transform().localToWorld();
  for (const auto& c : o.components()) {
    const auto* col = dynamic_cast<const eng::Collider*>(c.get());
    if (!col || !col->enabled()) continue;
    eng::Vec3 half(0.5f);
    if (const auto* b = dynamic_cast<const eng::BoxCollider*>(col)) {
      half = b->size * 0.5f;
    } else if (const auto* s = dynamic_cast<const eng::SphereCollider*>(col)) {
      half = eng::Vec3(s->radius);
    } else if (const auto* k = dynamic_cast<const eng::CapsuleCollider*>(col)) {
      half = eng::Vec3(k->radius);
      half[k->direction < 0 || k->direction > 2 ? 1 : k->direction] =
          std::max(k->radius, k->height * 0.5f);
    }
    eng::Vec2 lo(1e30f), hi(-1e30f);
    for (int sx = -1; sx <= 1; sx += 2)
      for (int sz = -1; sz <= 1; sz += 2) {
        const eng::Vec3 corner = col->center + eng::Vec3(half.x * static_cast<float>(sx), 0.f,
                                                         half.z * static_cast<float>(sz));
        const eng::Vec2 p = ground(eng::Vec3(toRoot * eng::Vec4(corner, 1.f)));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    out.push_back({(lo + hi) * 0.5f, (hi - lo) * 0.5f});
  }
  for (const eng::Transform* ch : o.transform().children())
    if (ch->gameObject().activeSelf()) collectBoxes(root, ch->gameObject(), out);
}

float radiusOf(const eng::GameObject& o, std::vector<FootprintBox>& boxes) {
  boxes.clear();
  collectBoxes(o, o, boxes);
  float r = 0.5f;
  for (const FootprintBox& b : boxes) r = std::max(r, glm::length(b.center) + glm::length(b.half));
  return r;
}

// The body a slot uses on `level`.
game::Unit* bodyFor(const game::CarUnit& slot, const game::Level& level) {
  if (level.typeRaid == game::RaiderType::Humnoid) return slot.Human;
  if (level.typeRaid == game::RaiderType::Bike) return slot.Bike;
  return slot.Car;
}

float runnerPace(const game::CarManager& fleet, const game::Level& level) {
  float moving = fleet.CarMoveingTime;
  if (level.typeRaid == game::RaiderType::Humnoid)
    moving = fleet.HumanMoveingTime;
  else if (level.typeRaid == game::RaiderType::Bike)
    moving = fleet.BikeMoveingTime;
  return moving * fleet.speedMultiplayer;
}

template <class F>
void forEachVehicleOut(const game::TraficManager& t, F&& f) {
  for (auto* v : t.CopsInUse) f(v->gameObject());
  for (auto* v : t.TaxiInUse) f(v->gameObject());
  for (auto* v : t.HeavyVehicleInUse) f(v->gameObject());
  for (auto* v : t.TrainInUse) f(v->gameObject());
}

}  // namespace

std::optional<Bot::Kind> Bot::parseKind(std::string_view text) {
  if (text == "careful") return Kind::Careful;
  if (text == "random") return Kind::Random;
  if (text == "off") return Kind::Off;
  return std::nullopt;
}

Bot::Bot(Kind kind, std::uint64_t seed) : kind_(kind), random_(seed ^ 0x9e3779b97f4a7c15ull) {
  sends_.reserve(64);
  ghosts_.reserve(16);
}

float Bot::riskLimit(float temper) {
  if (temper < 50.f) return 0.05f;
  if (temper < 80.f) return 0.12f;
  return 0.25f;
}

void Bot::inputPhase(eng::Scene& scene) {
  if (kind_ == Kind::Off) return;
  game::Root* root = game::Root::ins;
  if (root && root->manager && root->lvl) {
    watch(scene, *root);
    // A tap is one frame down, then one frame up.
    if (down_) {
      down_ = false;
    } else if (root->manager->Status == game::GameStatus::InLevel) {
      screenAt_ = -1.0;
      playLevel(scene, *root);
    } else {
      leaveScreen(scene);
    }
  }
  eng::Input& in = scene.input();
  in.setMouse(down_, pointer_);
  in.setTouch(down_ ? 1 : 0, pointer_);
}

void Bot::watch(eng::Scene& scene, game::Root& root) {
  const double now = scene.clock().time();
  const bool inLevel = root.manager->Status == game::GameStatus::InLevel;
  if (inLevel && !inLevel_) {
    levelStart_ = now;
    nextLook_ = now + kSettle;
    planned_ = nullptr;
    lightImage_ = nullptr;
    if (game::Level* level = root.lvl->current) {
      SendSchedule::Kind k = SendSchedule::Kind::None;
      if (level->type == game::TraficType::Light)
        k = SendSchedule::Kind::Light;
      else if (level->type == game::TraficType::Direct)
        k = level->Train ? SendSchedule::Kind::Train : SendSchedule::Kind::Direct;
      schedule_.setLevel(k, level->TraficGap, level->LightGap);
    }
    schedule_.restart(now);
  }
  inLevel_ = inLevel;
  if (!inLevel || !root.trafic) return;
  // A vehicle that has joined the road since the last frame.
  std::size_t out = 0;
  forEachVehicleOut(*root.trafic, [&](eng::GameObject&) { ++out; });
  if (out > vehiclesOut_) schedule_.sent(now);
  vehiclesOut_ = out;
  // The light's phase, from the picture it shows.
  if (game::LightSystem* light = root.trafic->light; light && light->Bg) {
    const void* img = light->Bg->sprite;
    if (img != lightImage_) {
      lightImage_ = img;
      SendSchedule::Phase p = SendSchedule::Phase::Unknown;
      if (img == light->Red)
        p = SendSchedule::Phase::Stop;
      else if (img == light->Ready)
        p = SendSchedule::Phase::Ready;
      else if (img == light->Green)
        p = SendSchedule::Phase::Go;
      else if (img == light->Hold)
        p = SendSchedule::Phase::Hold;
      if (p != SendSchedule::Phase::Unknown) schedule_.lightPhase(p, now);
    }
  }
}

void Bot::playLevel(eng::Scene& scene, game::Root& root) {
  const double now = scene.clock().time();
  if (now < nextLook_) return;
  if (kind_ == Kind::Random) {
    tapPushButton(scene);
    nextLook_ = now + static_cast<double>(random_.range(kRandomMin, kRandomMax));
    return;
  }
  // Careful: only with a runner ready, and only when the road looks clear enough.
  if (!root.car || root.car->InGameAvailable.empty()) {
    nextLook_ = now + kLookEvery;
    return;
  }
  const float risk = launchRisk(scene, root);
  if (risk <= riskLimit(root.lvl->PublicTemper) && tapPushButton(scene)) {
    nextLook_ = now + kAfterTap;
    return;
  }
  nextLook_ = now + kLookEvery;
}

void Bot::replan(game::Root& root, game::Level& level) {
  planned_ = &level;
  plannedPace_ = runnerPace(*root.car, level);
  // Kept between plans for their storage.
  CrossingForecast::Runner& r = runnerPlan_;
  CrossingForecast::Traffic& t = trafficPlan_;
  r.route.clear();
  r.curve = nullptr;
  t.path.clear();
  if (level.CarOrigin) r.route.push_back(ground(level.CarOrigin->position()));
  for (eng::Transform* p : level.points)
    if (p) r.route.push_back(ground(p->position()));
  r.pace = plannedPace_;
  const game::CarUnit* slot =
      root.car->InGameAvailable.empty() ? nullptr : root.car->InGameAvailable.front();
  if (slot) {
    r.curve = &slot->ac;
    if (const game::Unit* body = bodyFor(*slot, level))
      r.radius = radiusOf(body->gameObject(), scratchBoxes_);
  }
  if (level.Traficorigin) t.path.push_back(ground(level.Traficorigin->position()));
  for (eng::Transform* p : level.pointsTrafic)
    if (p) t.path.push_back(ground(p->position()));
  t.pace = level.TrafficSpeed;
  forecast_.plan(r, t, kMargin);
}

float Bot::launchRisk(eng::Scene& scene, game::Root& root) {
  game::Level* level = root.lvl->current;
  if (!level || !root.trafic) return 1.f;
  const float pace = runnerPace(*root.car, *level);
  if (level != planned_ || std::fabs(pace - plannedPace_) > 0.005f * plannedPace_)
    replan(root, *level);
  const double now = scene.clock().time();
  // The vehicles on the road: where each is on its trip tells when it left.
  bool blocked = false;
  forEachVehicleOut(*root.trafic, [&](eng::GameObject& v) {
    if (blocked || !v.activeInHierarchy()) return;
    const Footprint& f = footprint(v);
    const float elapsed = forecast_.elapsedAt(ground(v.transform().position()));
    if (forecast_.meets(f, -elapsed)) blocked = true;
  });
  if (blocked) return 1.f;
  // The vehicles still to come: each future of the timetable, against every vehicle that could
  // be the next one sent.
  ghosts_.clear();
  const game::TraficManager& t = *root.trafic;
  if (level->type == game::TraficType::Direct && level->Train) {
    if (!t.TrainInGame.empty()) ghosts_.push_back(&footprint(t.TrainInGame.front()->gameObject()));
  } else if (level->type != game::TraficType::Bar) {
    if (!t.CopsInGame.empty()) ghosts_.push_back(&footprint(t.CopsInGame.front()->gameObject()));
    if (!t.TaxiInGame.empty()) ghosts_.push_back(&footprint(t.TaxiInGame.front()->gameObject()));
    if (level->HeavyTrafic)
      for (auto* h : t.HeavyVehicleInGame) ghosts_.push_back(&footprint(h->gameObject()));
  }
  if (ghosts_.empty()) return 0.f;
  int hits = 0;
  for (int k = 0; k < kFutures; ++k) {
    schedule_.draw(now, static_cast<double>(forecast_.lapSeconds()), random_, sends_);
    bool hit = false;
    for (double s : sends_) {
      for (const Footprint* g : ghosts_)
        if (forecast_.meets(*g, static_cast<float>(s - now))) hit = true;
      if (hit) break;
    }
    if (hit) ++hits;
  }
  return static_cast<float>(hits) / static_cast<float>(kFutures);
}

const Footprint& Bot::footprint(const eng::GameObject& o) {
  Footprint* f = nullptr;
  for (auto& [obj, fp] : footprints_)
    if (obj == &o) f = &fp;
  if (!f) {
    footprints_.emplace_back(&o, Footprint{});
    f = &footprints_.back().second;
    collectBoxes(o, o, f->boxes);
  }
  // Whole degrees keep the forecast's table of footprints small.
  f->yaw = std::round(o.transform().eulerAngles().y);
  return *f;
}

void Bot::leaveScreen(eng::Scene& scene) {
  const double now = scene.clock().time();
  if (screenAt_ < 0.0) screenAt_ = now + kScreenFirst;
  if (now < screenAt_) return;
  // The screens' ways forward, as the HUD knows them: next level, retry, play, play again.
  game::UiElements* ele = game::Root::ins ? game::Root::ins->uiEle : nullptr;
  if (ele && (tapScreenButton(scene, ele->LoadNextLevel) || tapScreenButton(scene, ele->Restart) ||
              tapScreenButton(scene, ele->PlayButton) || tapScreenButton(scene, ele->ReStartGame)))
    screenAt_ = now + kScreenAfter;
  else
    screenAt_ = now + kScreenAgain;
}

void Bot::findCamera(eng::Scene& scene) {
  lookedForCamera_ = true;
  for (eng::Component* c : scene.components())
    if (auto* ts = dynamic_cast<game::TouchSensor*>(c)) {
      camera_ = eng::mainCamera(scene);
      sensor_ = ts->sensor;
      return;
    }
}

bool Bot::tapPushButton(eng::Scene& scene) {
  if (!lookedForCamera_) findCamera(scene);
  if (!camera_ || !sensor_) return false;
  const eng::Vec2 screen = scene.input().screenSize();
  const eng::Vec3 p = camera_->worldToScreenPoint(sensor_->transform().position(), screen);
  if (p.z < 0.f || p.z > 1.f || p.x < 0.f || p.y < 0.f || p.x > screen.x || p.y > screen.y)
    return false;
  pointer_ = eng::Vec2(p.x, p.y);
  down_ = true;
  ++taps_;
  return true;
}

namespace {

// Finds the rectangle on screen of one UI object.
class RectOf : public eng::UiTree::Visitor {
 public:
  explicit RectOf(const eng::GameObject& target) : target_(target) {}
  bool visit(eng::GameObject& obj, const eng::Rect& rect, float) override {
    if (&obj == &target_) found = rect;
    return !found;
  }
  std::optional<eng::Rect> found;

 private:
  const eng::GameObject& target_;
};

}  // namespace

bool Bot::tapScreenButton(eng::Scene& scene, eng::UiRect* rect) {
  // A player taps what is drawn: a shown, clickable button, at the middle of its rectangle.
  if (!rect || !rect->gameObject().activeInHierarchy()) return false;
  auto* button = rect->gameObject().getComponent<eng::UiButton>();
  if (!button || !button->interactable || !button->isActiveAndEnabled()) return false;
  RectOf where(rect->gameObject());
  eng::UiTree::walk(scene, where);
  if (!where.found) return false;
  const eng::Vec2 p = where.found->center();
  const eng::Vec2 screen = scene.input().screenSize();
  if (p.x < 0.f || p.y < 0.f || p.x > screen.x || p.y > screen.y) return false;
  pointer_ = p;
  down_ = true;
  return true;
}

}  // namespace app
