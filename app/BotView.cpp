/*
 * Answers the bot's questions about the game by reading managers and scene objects, changing none
 * of them. Positions are flattened to the ground plane (x, z), and colliders become flat boxes
 * that the forecast can test against the runner's route. Footprints are kept per vehicle in a
 * deque, so the pointers handed out by vehiclesOnRoad and nextVehicles stay valid while more are
 * added. The last part turns the push button and the HUD's buttons into pixel positions for a tap.
 * A missing manager mostly yields an empty answer, but the runner's pace and lap need `car` to be
 * there.
 */
#include "app/BotView.h"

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

eng::Vec2 ground(eng::Vec3 p) {
  return eng::Vec2(p.x, p.z);
}

// The ground rectangles of every collider in the subtree of `root`, in the frame of `root`.
void collectBoxes(const eng::GameObject& root, const eng::GameObject& o,
                  std::vector<FootprintBox>& out) {
  // Undoing the root's own matrix leaves out where the vehicle stands and how it is turned, so
  // boxes collected once still fit after it has moved.
  const eng::Mat4 toRoot =
      glm::inverse(root.transform().localToWorld()) * o.transform().localToWorld();
  for (const auto& c : o.components()) {
    const auto* col = dynamic_cast<const eng::Collider*>(c.get());
    if (!col || !col->enabled()) continue;
    // A collider that is none of the three shapes below keeps this half size, a cube one unit
    // wide.
    eng::Vec3 half(0.5f);
    if (const auto* b = dynamic_cast<const eng::BoxCollider*>(col)) {
      half = b->size * 0.5f;
    } else if (const auto* s = dynamic_cast<const eng::SphereCollider*>(col)) {
      half = eng::Vec3(s->radius);
    } else if (const auto* k = dynamic_cast<const eng::CapsuleCollider*>(col)) {
      half = eng::Vec3(k->radius);
      // An axis outside 0..2 falls back to y. Half the height applies along the axis but never
      // less than the radius: radius 0.3, height 2 and direction 2 give a half size of (0.3, 0.3,
      // 1).
      half[k->direction < 0 || k->direction > 2 ? 1 : k->direction] =
          std::max(k->radius, k->height * 0.5f);
    }
    // The bounds start inside out, so the first corner replaces both of them.
    eng::Vec2 lo(1e30f), hi(-1e30f);
    for (int sx = -1; sx <= 1; sx += 2)
      for (int sz = -1; sz <= 1; sz += 2) {
        // Only the four corners at the height of the centre are used. Their bounds in the root's
        // frame grow when a part is turned: a square with half size 1 turned by 45 degrees about y
        // gets about 1.41 each way.
        const eng::Vec3 corner = col->center + eng::Vec3(half.x * static_cast<float>(sx), 0.f,
                                                         half.z * static_cast<float>(sz));
        const eng::Vec2 p = ground(eng::Vec3(toRoot * eng::Vec4(corner, 1.f)));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    out.push_back({(lo + hi) * 0.5f, (hi - lo) * 0.5f});
  }
  // Inactive children are left out together with everything below them. The root itself is not
  // tested, so a vehicle still waiting its turn can be measured as well.
  for (const eng::Transform* ch : o.transform().children())
    if (ch->gameObject().activeSelf()) collectBoxes(root, ch->gameObject(), out);
}

// Radius of a circle around the object's origin that holds all its boxes, at least 0.5. Adding the
// two lengths may overshoot but never falls short: centre (0, 1) with half size (0.3, 0.4) gives
// 1.5, while the farthest corner is at about 1.43. `boxes` is scratch space and is overwritten.
float radiusOf(const eng::GameObject& o, std::vector<FootprintBox>& boxes) {
  boxes.clear();
  collectBoxes(o, o, boxes);
  float r = 0.5f;
  for (const FootprintBox& b : boxes) r = std::max(r, glm::length(b.center) + glm::length(b.half));
  return r;
}

// The body a slot uses on `level`.
game::Unit* bodyFor(const game::CarUnit& slot, const game::Level& level) {
  // Any type other than these two uses the car. The result may be null, so lapAndTrip checks it
  // before measuring.
  if (level.typeRaid == game::RaiderType::Humnoid) return slot.Human;
  if (level.typeRaid == game::RaiderType::Bike) return slot.Bike;
  return slot.Car;
}

// One walk over the four lists of vehicles in use, shared by the count and the positions. It
// passes inactive objects on too; vehiclesOnRoad filters them, vehiclesOut counts them.
template <class F>
void forEachVehicleOut(const game::TraficManager& t, F&& f) {
  for (auto* v : t.CopsInUse) f(v->gameObject());
  for (auto* v : t.TaxiInUse) f(v->gameObject());
  for (auto* v : t.HeavyVehicleInUse) f(v->gameObject());
  for (auto* v : t.TrainInUse) f(v->gameObject());
}

// Finds the rectangle on screen of one UI object.
class RectOf : public eng::UiTree::Visitor {
 public:
  explicit RectOf(const eng::GameObject& target) : target_(target) {}
  bool visit(eng::GameObject& obj, const eng::Rect& rect, float) override {
    // Matching by address keeps apart buttons that share a name. Once the target has been met,
    // each further visit returns false.
    if (&obj == &target_) found = rect;
    return !found;
  }
  std::optional<eng::Rect> found;

 private:
  const eng::GameObject& target_;
};

}  // namespace

BotSight BotSight::of(eng::Scene& scene) {
  BotSight s;
  for (eng::Component* c : scene.components()) {
    // The guard looks at the manager, so the first root that names one settles all five pointers.
    // A root without a manager leaves the way open for a later root to replace them.
    if (auto* root = dynamic_cast<game::Root*>(c); root && !s.manager) {
      s.manager = root->manager;
      s.lvl = root->lvl;
      s.car = root->car;
      s.trafic = root->trafic;
      s.ui = root->uiEle;
    } else if (auto* ts = dynamic_cast<game::TouchSensor*>(c); ts && !s.touch) {
      s.touch = ts;
    }
  }
  return s;
}

// The other four pointers may still be null when this is true.
bool BotView::sees() const {
  return sight_.manager && sight_.lvl;
}

bool BotView::inLevel() const {
  return sight_.manager && sight_.manager->Status == game::GameStatus::InLevel;
}

game::Level* BotView::level() const {
  return sight_.lvl ? sight_.lvl->current : nullptr;
}

float BotView::temper() const {
  // Without a level manager the temper reads 0, which gives the strictest risk limit, 0.05.
  return sight_.lvl ? sight_.lvl->PublicTemper : 0.f;
}

bool BotView::runnerReady() const {
  // The decider asks this before it forecasts a launch, and that also guards `car`, which
  // runnerPace and lapAndTrip dereference without a check.
  return sight_.car && !sight_.car->InGameAvailable.empty();
}

float BotView::runnerPace(const game::Level& level) const {
  const game::CarManager& fleet = *sight_.car;
  float moving = fleet.CarMoveingTime;
  if (level.typeRaid == game::RaiderType::Humnoid)
    moving = fleet.HumanMoveingTime;
  else if (level.typeRaid == game::RaiderType::Bike)
    moving = fleet.BikeMoveingTime;
  // The result is a time per unit, so a larger multiplier means a slower runner: 0.2 times 0.5
  // gives 0.1 seconds per unit.
  return moving * fleet.speedMultiplayer;
}

void BotView::lapAndTrip(const game::Level& level, float pace, CrossingForecast::Runner& r,
                         CrossingForecast::Traffic& t) {
  // The plans are reused from lap to lap, so the old points and curve must go first, or the new
  // route would be appended to the last one.
  r.route.clear();
  r.curve = nullptr;
  t.path.clear();
  if (level.CarOrigin) r.route.push_back(ground(level.CarOrigin->position()));
  for (eng::Transform* p : level.points)
    if (p) r.route.push_back(ground(p->position()));
  r.pace = pace;
  // The front slot stands for the next runner. Its curve is borrowed, not copied, so the plan must
  // not outlive the slot. With no slot or no body the radius keeps its earlier value.
  const game::CarUnit* slot =
      sight_.car->InGameAvailable.empty() ? nullptr : sight_.car->InGameAvailable.front();
  if (slot) {
    r.curve = &slot->ac;
    if (const game::Unit* body = bodyFor(*slot, level))
      r.radius = radiusOf(body->gameObject(), scratchBoxes_);
  }
  if (level.Traficorigin) t.path.push_back(ground(level.Traficorigin->position()));
  for (eng::Transform* p : level.pointsTrafic)
    if (p) t.path.push_back(ground(p->position()));
  t.pace = level.TrafficSpeed;
}

SendSchedule::Kind BotView::timetable(const game::Level& level) {
  if (level.type == game::TraficType::Light) return SendSchedule::Kind::Light;
  // The Train flag matters only for direct traffic; a level of type Light stays on the light's
  // timetable even if the flag is set.
  if (level.type == game::TraficType::Direct)
    return level.Train ? SendSchedule::Kind::Train : SendSchedule::Kind::Direct;
  return SendSchedule::Kind::None;
}

std::size_t BotView::vehiclesOut() const {
  std::size_t out = 0;
  if (sight_.trafic) forEachVehicleOut(*sight_.trafic, [&](eng::GameObject&) { ++out; });
  return out;
}

std::pair<const void*, SendSchedule::Phase> BotView::lightPicture() const {
  game::LightSystem* light = sight_.trafic ? sight_.trafic->light : nullptr;
  if (!light || !light->Bg) return {nullptr, SendSchedule::Phase::Unknown};
  // The picture's address serves as its identity: the decider compares it with the last one to
  // notice a change. A picture that matches none of the four is still returned, with phase
  // Unknown.
  const void* img = light->Bg->sprite;
  SendSchedule::Phase p = SendSchedule::Phase::Unknown;
  if (img == light->Red)
    p = SendSchedule::Phase::Stop;
  else if (img == light->Ready)
    p = SendSchedule::Phase::Ready;
  else if (img == light->Green)
    p = SendSchedule::Phase::Go;
  else if (img == light->Hold)
    p = SendSchedule::Phase::Hold;
  return {img, p};
}

void BotView::vehiclesOnRoad(std::vector<SeenVehicle>& out) {
  out.clear();
  if (!sight_.trafic) return;
  forEachVehicleOut(*sight_.trafic, [&](eng::GameObject& v) {
    if (!v.activeInHierarchy()) return;
    out.push_back({&footprint(v), ground(v.transform().position())});
  });
}

// The front of the cop and taxi queues stands for each queue, while every waiting heavy vehicle is
// listed. A Bar level gives an empty list, which launchRisk takes as no risk from vehicles still
// to come.
void BotView::nextVehicles(const game::Level& level, std::vector<const Footprint*>& out) {
  out.clear();
  if (!sight_.trafic) return;
  const game::TraficManager& t = *sight_.trafic;
  if (level.type == game::TraficType::Direct && level.Train) {
    if (!t.TrainInGame.empty()) out.push_back(&footprint(t.TrainInGame.front()->gameObject()));
  } else if (level.type != game::TraficType::Bar) {
    if (!t.CopsInGame.empty()) out.push_back(&footprint(t.CopsInGame.front()->gameObject()));
    if (!t.TaxiInGame.empty()) out.push_back(&footprint(t.TaxiInGame.front()->gameObject()));
    if (level.HeavyTrafic)
      for (auto* h : t.HeavyVehicleInGame) out.push_back(&footprint(h->gameObject()));
  }
}

const Footprint& BotView::footprint(const eng::GameObject& o) {
  Footprint* f = nullptr;
  for (auto& [obj, fp] : footprints_)
    if (obj == &o) f = &fp;
  if (!f) {
    // Appending to a deque leaves references to its elements valid; a vector could move them and
    // break pointers already in the caller's lists. Colliders are read only here, so later changes
    // to them do not show.
    footprints_.emplace_back(&o, Footprint{});
    f = &footprints_.back().second;
    collectBoxes(o, o, f->boxes);
  }
  // Whole degrees keep the forecast's table of footprints small.
  f->yaw = std::round(o.transform().eulerAngles().y);
  return *f;
}

std::optional<eng::Vec2> BotView::pushButtonOnScreen(eng::Scene& scene) {
  if (!lookedForCamera_) {
    // Set before the search, so a null result is remembered too and the search is not repeated.
    lookedForCamera_ = true;
    // The camera the player sees the game through, by the engine's one rule.
    camera_ = eng::mainCamera(scene);
  }
  eng::GameObject* sensor = sight_.touch ? sight_.touch->sensor : nullptr;
  if (!camera_ || !sensor) return std::nullopt;
  const eng::Vec2 screen = scene.input().screenSize();
  const eng::Vec3 p = camera_->worldToScreenPoint(sensor->transform().position(), screen);
  // A depth outside 0..1 or a point past an edge means there is nothing to tap. Points exactly on
  // an edge still count.
  if (p.z < 0.f || p.z > 1.f || p.x < 0.f || p.y < 0.f || p.x > screen.x || p.y > screen.y)
    return std::nullopt;
  return eng::Vec2(p.x, p.y);
}

std::optional<eng::Vec2> BotView::screenButton(eng::Scene& scene) const {
  // The screens' ways forward, as the HUD knows them: next level, retry, play, play again.
  const game::UiElements* ele = sight_.ui;
  if (!ele) return std::nullopt;
  // The order is a priority: if several of these are shown, the first usable one gets the tap.
  for (eng::UiRect* rect : {ele->LoadNextLevel, ele->Restart, ele->PlayButton, ele->ReStartGame})
    if (auto at = screenButton(scene, rect)) return at;
  return std::nullopt;
}

std::optional<eng::Vec2> BotView::screenButton(eng::Scene& scene, eng::UiRect* rect) const {
  // A player taps what is drawn: a shown, clickable button, at the middle of its rectangle.
  if (!rect || !rect->gameObject().activeInHierarchy()) return std::nullopt;
  auto* button = rect->gameObject().getComponent<eng::UiButton>();
  if (!button || !button->interactable || !button->isActiveAndEnabled()) return std::nullopt;
  RectOf where(rect->gameObject());
  // The walk hands the visitor each object's rectangle on screen, which the button's own component
  // is not asked for here.
  eng::UiTree::walk(scene, where);
  if (!where.found) return std::nullopt;
  const eng::Vec2 p = where.found->center();
  const eng::Vec2 screen = scene.input().screenSize();
  if (p.x < 0.f || p.y < 0.f || p.x > screen.x || p.y > screen.y) return std::nullopt;
  return p;
}

}  // namespace app
