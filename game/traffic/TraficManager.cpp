/*
 * Schedules a level's traffic and drives each vehicle along the level's waypoints. StartTrafic
 * picks one timetable coroutine, which waits out random gaps and then takes a vehicle from a free
 * list. That vehicle gets its own trip coroutine, which moves it, hides it and puts it back in the
 * free list. Timetables and trips share currentLevel_ and the pool lists, and the timetables read
 * currentLevel_ without a null test, so they may run only while a level is set.
 */
#include "game/traffic/TraficManager.h"

#include <algorithm>

#include "engine/audio/SoundSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Curve.h"
#include "engine/core/Random.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Level.h"
#include "game/flow/Root.h"
#include "game/hud/LightSystem.h"
#include "game/traffic/CopCar.h"
#include "game/traffic/TaxiCar.h"
#include "game/traffic/TrainUnit.h"
#include "game/tween/TransformAnimations.h"

namespace game {

namespace {

// Timetables are started and stopped by these names, so both sides must use the same constants.
// Trips start under other names, which is why stopping these three leaves moving vehicles alone.
constexpr std::string_view kLightRoutine = "CallTraficIe";
constexpr std::string_view kDirectRoutine = "CallTraficWithoutLightIe";
constexpr std::string_view kTrainRoutine = "CallTraficTrainIe";

// Seconds by which a train is announced: bell, 2 s, horn, 2 s, train.
constexpr float kTrainWarning = 4.f;

// Erases one occurrence and keeps the order of the rest; a vehicle that isn't in the list changes
// nothing.
template <class V>
void removeFirst(std::vector<V*>& list, V* v) {
  auto it = std::find(list.begin(), list.end(), v);
  if (it != list.end()) list.erase(it);
}

// Treats the vector as a pair of bounds: x is the low end and y the high end.
float drawFrom(eng::Random& r, eng::Vec2 range) {
  return r.range(range.x, range.y);
}

// The tween library's Linar curve at t, clamped to [0, 1]; a straight line when the scene has no
// tween library.
float linar(const TransformAnimations* tw, float t) {
  if (!tw) tw = TransformAnimations::ins;
  return eng::clamp01(tw ? tw->Linar.evaluate(t) : t);
}

}  // namespace

void TraficManager::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("light", light);
  d.field("CopsInGame", CopsInGame);
  d.field("CopsInUse", CopsInUse);
  d.field("TaxiInGame", TaxiInGame);
  d.field("TaxiInUse", TaxiInUse);
  d.field("HeavyVehicleInGame", HeavyVehicleInGame);
  d.field("HeavyVehicleInUse", HeavyVehicleInUse);
  d.field("TrainInGame", TrainInGame);
  d.field("TrainInUse", TrainInUse);
  d.method("StopTrafic", &TraficManager::StopTrafic);
}

void TraficManager::StartTrafic(Level* T) {
  // All three go first, so two timetables can't send vehicles side by side and none is left
  // running to dereference a null level.
  stopRoutine(kTrainRoutine);
  stopRoutine(kDirectRoutine);
  stopRoutine(kLightRoutine);
  currentLevel_ = T;
  if (!T) return;
  switch (T->type) {
    case TraficType::Light:
      startRoutine(kLightRoutine, CallTraficIe());
      break;
    case TraficType::Bar:
      break;
    case TraficType::Direct:
      if (T->Train)
        startRoutine(kTrainRoutine, CallTraficTrainIe());
      else
        startRoutine(kDirectRoutine, CallTraficWithoutLightIe());
      break;
  }
}

void TraficManager::StopTrafic() {
  callLight(LightCall::Stop);
  stopRoutine(kTrainRoutine);
  stopRoutine(kDirectRoutine);
  stopRoutine(kLightRoutine);
  callLight(LightCall::Remove);
}

void TraficManager::callLight(LightCall c) {
  // Indexed by the value of LightCall, so the order must match the enum. Halt is traced as "hold".
  static constexpr std::string_view kPhase[] = {"setup", "stop", "ready", "go", "hold", "remove"};
  // Traced before the null test, so the phases appear in the trace even in a scene without a
  // light.
  scene().trace().event("light", {{"phase", kPhase[static_cast<int>(c)]}});
  if (!light) return;
  switch (c) {
    case LightCall::Setup:
      light->SetupLight();
      break;
    case LightCall::Stop:
      light->StopLight();
      break;
    case LightCall::Ready:
      light->ReadyLight();
      break;
    case LightCall::Go:
      light->GoLight();
      break;
    case LightCall::Halt:
      light->HaltLight();
      break;
    case LightCall::Remove:
      light->RemoveLight();
      break;
  }
}

void TraficManager::playOneShot(std::string_view name) {
  if (root && root->audioM) root->audioM->playAudio(name, 0.5f, false);
}

// Picks one vehicle by a chain of draws. The integer range excludes its upper bound, as the index
// draw below needs, so range(0, 2) is 0 half the time. With heavy traffic on and no pool empty,
// the odds are 1/2 heavy, 1/8 cop (half of 1/4) and 3/8 taxi. An empty heavy or cop pool falls
// through to the next kind, and with no taxi left nothing is sent.
void TraficManager::sendRoadVehicle() {
  eng::Random& rnd = scene().random();
  eng::Trace& tr = scene().trace();
  if (currentLevel_ && currentLevel_->HeavyTrafic) {
    if (rnd.range(0, 2) == 0 && !HeavyVehicleInGame.empty()) {
      const int i = rnd.range(0, static_cast<int>(HeavyVehicleInGame.size()));
      TaxiCar* v = HeavyVehicleInGame[static_cast<std::size_t>(i)];
      // Must precede startRoutine: a trip with an empty path finishes at once and removes the
      // vehicle from this list, so a later push would leave it listed as in use for good.
      HeavyVehicleInUse.push_back(v);
      tr.event("traffic", {{"kind", "heavy"}, {"name", v->gameObject().name()}});
      startRoutine("MoveTraficHeavyIe", MoveTraficHeavyIe(v));
      // The trip may already have handed the vehicle back (empty path): it then sits both at
      // index i and at the end, and removing index i leaves it once, at the end.
      HeavyVehicleInGame.erase(HeavyVehicleInGame.begin() + i);
      return;
    }
  }
  if (rnd.range(0, 4) == 0 && !CopsInGame.empty()) {
    CopCar* v = CopsInGame.front();
    CopsInUse.push_back(v);
    tr.event("traffic", {{"kind", "cop"}, {"name", v->gameObject().name()}});
    startRoutine("MoveTraficCarIe", MoveTraficCarIe(v));
    // Erasing by position also holds when the trip has already ended: [A, B] becomes [A, B, A]
    // during the start, and dropping the front leaves [B, A].
    CopsInGame.erase(CopsInGame.begin());
    return;
  }
  if (!TaxiInGame.empty()) {
    TaxiCar* v = TaxiInGame.front();
    TaxiInUse.push_back(v);
    tr.event("traffic", {{"kind", "taxi"}, {"name", v->gameObject().name()}});
    startRoutine("MoveTraficCarIe", MoveTraficCarIe(v));
    TaxiInGame.erase(TaxiInGame.begin());
  }
}

// Vehicles are sent only while the light is at stop; through ready, go and halt this routine just
// waits.
eng::Routine TraficManager::CallTraficIe() {
  callLight(LightCall::Setup);
  callLight(LightCall::Stop);
  float timer = 0.f;
  float TraficTime = drawFrom(scene().random(), currentLevel_->LightGap);
  for (;;) {
    // The time is checked only after a whole gap, so the phase can overrun. With TraficTime 5 and
    // gaps of 2, vehicles leave at 2, 4 and 6 seconds, and the light changes at 6.
    while (TraficTime > timer) {
      const float t = drawFrom(scene().random(), currentLevel_->TraficGap);
      co_await eng::wait(t);
      timer += t;
      sendRoadVehicle();
    }
    callLight(LightCall::Ready);
    co_await eng::wait(1.f);
    callLight(LightCall::Go);
    TraficTime = drawFrom(scene().random(), currentLevel_->LightGap);
    co_await eng::wait(TraficTime);
    callLight(LightCall::Halt);
    co_await eng::wait(1.f);
    callLight(LightCall::Stop);
    timer = 0.f;
    TraficTime = drawFrom(scene().random(), currentLevel_->LightGap);
  }
}

eng::Routine TraficManager::CallTraficWithoutLightIe() {
  for (;;) {
    co_await eng::wait(drawFrom(scene().random(), currentLevel_->TraficGap));
    sendRoadVehicle();
  }
}

eng::Routine TraficManager::CallTraficTrainIe() {
  for (;;) {
    // The warning is taken out of the gap so that the train itself arrives on time. A gap of 10
    // waits 6 seconds, rings the bell, sounds the horn at 8 and sends the train at 10. This needs
    // gaps of at least 4.
    co_await eng::wait(drawFrom(scene().random(), currentLevel_->TraficGap) - kTrainWarning);
    playOneShot("TrainBell");
    co_await eng::wait(2.f);
    playOneShot("TrainHorn");
    co_await eng::wait(2.f);
    // Tested after the warning, so the bell and horn sound even when no train is free.
    if (!TrainInGame.empty()) {
      TrainUnit* v = TrainInGame.front();
      TrainInUse.push_back(v);
      scene().trace().event("traffic", {{"kind", "train"}, {"name", v->gameObject().name()}});
      startRoutine("MoveTrainyIe", MoveTrainyIe(v));
      TrainInGame.erase(TrainInGame.begin());
    }
  }
}

// Not a coroutine itself: it binds the cop lists and hands back the routine made by trip.
eng::Routine TraficManager::MoveTraficCarIe(CopCar* tt) {
  return trip(tt, CopsInGame, CopsInUse, Engine::Car);
}

eng::Routine TraficManager::MoveTraficCarIe(TaxiCar* tt) {
  return trip(tt, TaxiInGame, TaxiInUse, Engine::Car);
}

eng::Routine TraficManager::MoveTraficHeavyIe(TaxiCar* tt) {
  return trip(tt, HeavyVehicleInGame, HeavyVehicleInUse, Engine::Car);
}

eng::Routine TraficManager::MoveTrainyIe(TrainUnit* tt) {
  return trip(tt, TrainInGame, TrainInUse, Engine::Train);
}

// Both list parameters are references kept in the coroutine frame across frames, so they must name
// members of this manager, as the four callers do.
template <class V>
eng::Routine TraficManager::trip(V* tt, std::vector<V*>& freeList, std::vector<V*>& inUse,
                                 Engine engine) {
  const std::string_view engineSound = engine == Engine::Train ? "TrainEnigne" : "CarEngineLoop";
  const float volume = engine == Engine::Train ? 0.75f : 0.33f;
  eng::Transform& node = tt->transform();
  // The path of the level the trip began on; the pace is read afresh for every segment.
  const Level* pathLevel = currentLevel_;

  tt->gameObject().setActive(true);
  if (pathLevel && pathLevel->Traficorigin) node.setPosition(pathLevel->Traficorigin->position());
  AudioManager* audio = root ? root->audioM : nullptr;
  const TransformAnimations* tween = root ? root->Tanim : nullptr;
  if (audio && tt->SourceAudio) audio->playAudio(engineSound, tt->SourceAudio, volume, false, true);

  // Fixed at the start: a StartTrafic during the trip changes the pace of later segments but not
  // the route. The level and its waypoints must therefore outlive every trip begun on them.
  const std::size_t count = pathLevel ? pathLevel->pointsTrafic.size() : 0;
  for (std::size_t k = 0; k < count; ++k) {
    const eng::Transform* t = pathLevel->pointsTrafic[k];
    if (!t) continue;
    double time = 0.0;
    float timeEffect = currentLevel_ ? currentLevel_->TrafficSpeed : 0.f;
    const eng::Vec3 pos = node.position();
    const eng::Vec3 tp = t->position();
    // Waypoints supply only x and z; the vehicle keeps the height it started with.
    const eng::Vec3 targetPos(tp.x, pos.y, tp.z);
    // TrafficSpeed acts as seconds per unit of distance, so a larger value is slower: 0.1 over 20
    // units takes 2 seconds, and after 0.5 seconds the curve is read at 0.25.
    timeEffect *= glm::distance(pos, targetPos);
    while (!eng::timeReached(time, timeEffect)) {
      node.setPosition(pos +
                       (targetPos - pos) * linar(tween, static_cast<float>(time) / timeEffect));
      time += deltaTime();
      co_await eng::nextFrame();
    }
    node.setPosition(targetPos);
    const eng::Vec3 own = transform().eulerAngles();
    // Turning happens on arrival, so a waypoint's y angle is the heading for the segment that
    // follows it. The x and z angles come from the manager's own node, not the vehicle's.
    node.setEulerAngles(eng::Vec3(own.x, t->eulerAngles().y, own.z));
  }

  if (audio && tt->SourceAudio) audio->removeObj(tt->SourceAudio, true);
  tt->gameObject().setActive(false);
  freeList.push_back(tt);
  removeFirst(inUse, tt);
}

}  // namespace game
