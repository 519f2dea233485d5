/*
 * Drives one runner slot from launch to lap report or wreck. ShootCar picks the body and starts
 * PointSystemIe, which moves the slot leg by leg and ends by reporting to the manager. A crash
 * enters through SelfHit, which stops that routine by name and tells the manager, and the manager
 * in turn starts the wreck routine with BlastItUp. The slot then stays used until
 * ResetCarAfterHit, which must also cope with a wreck that has not finished. The slot moves
 * itself; the body rides along as its child and handles effects and physics.
 */
#include "game/runs/CarUnit.h"

#include "engine/core/Clock.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Level.h"
#include "game/flow/Root.h"
#include "game/hud/NotificationMessageParent.h"
#include "game/runs/CarManager.h"
#include "game/runs/Unit.h"
#include "game/tween/TransformAnimations.h"

namespace game {

namespace {
constexpr float kLaunchDelay = 0.05f;
constexpr float kLapReportDelay = 1.f;
constexpr float kWreckLies = 3.f;
constexpr float kWreckShrink = 0.33f;
// Slightly longer than the shrink, so the tween has its full 0.33 s before the slot is hidden.
constexpr float kWreckShrinkWait = 0.35f;

TransformAnimations* tweens() {
  return Root::ins ? Root::ins->Tanim : nullptr;
}

// Keeps the wreck flags true while the wreck routine's frame lives.
struct WreckFlags {
  bool& wrecking;
  bool& shrinking;
  WreckFlags(bool& w, bool& s) : wrecking(w), shrinking(s) {
    wrecking = true;
    shrinking = false;
  }
  // Runs when the routine ends normally and also when its frame is destroyed early, so the flags
  // cannot stay set.
  ~WreckFlags() {
    wrecking = false;
    shrinking = false;
  }
  // A copy would clear the shared flags when it was destroyed, while the wreck was still going on.
  WreckFlags(const WreckFlags&) = delete;
  WreckFlags& operator=(const WreckFlags&) = delete;
};

// Turns the object about the vertical axis and keeps its pitch and roll.
void setYaw(eng::Transform& tr, float yaw) {
  const eng::Vec3 e = tr.eulerAngles();
  tr.setEulerAngles(eng::Vec3(e.x, yaw, e.z));
}
}  // namespace

AudioManager* CarUnit::audio() const {
  return carParent && carParent->root ? carParent->root->audioM : nullptr;
}

// Called once per leg, so the pace is constant within a leg. A car at multiplier 1 needs 0.06 x 10
// = 0.6 s for 10 units, and 0.36 s at multiplier 0.6. Without a level the car pace applies.
float CarUnit::legPace() const {
  const RaiderType kind = lvl ? lvl->typeRaid : RaiderType::Car;
  if (!carParent) return 0.f;
  float moving = carParent->CarMoveingTime;
  if (kind == RaiderType::Humnoid)
    moving = carParent->HumanMoveingTime;
  else if (kind == RaiderType::Bike)
    moving = carParent->BikeMoveingTime;
  return moving * carParent->speedMultiplayer;
}

void CarUnit::ShootCar(const std::vector<eng::Transform*>& p, Level* c) {
  lvl = c;
  // The previous run may have used another body, so all three are hidden before one is chosen.
  for (Unit* body : {Car, Human, Bike})
    if (body) body->gameObject().setActive(false);
  const RaiderType kind = c ? c->typeRaid : RaiderType::Car;
  if (kind == RaiderType::Humnoid)
    current = Human;
  else if (kind == RaiderType::Bike)
    current = Bike;
  else
    current = Car;
  if (current) current->gameObject().setActive(true);
  MoneyCollected = false;
  if (current) current->ShootCar();
  points = &p;
  // Without an origin the runner departs from wherever the slot stands.
  if (c && c->CarOrigin) transform().setPosition(c->CarOrigin->position());
  if (!p.empty() && p.back()) setYaw(transform(), p.back()->eulerAngles().y);
  startRoutine("PointSystemIe", PointSystemIe());
}

eng::Routine CarUnit::PointSystemIe() {
  co_await eng::wait(kLaunchDelay);
  // Switched on after the launch delay, once the slot has been placed at its origin.
  if (current && current->selfPlayer) current->selfPlayer->setEnabled(true);
  const std::vector<eng::Transform*>* route = points;
  const std::size_t n = route ? route->size() : 0;
  for (std::size_t i = 0; i < n; ++i) {
    eng::Transform* t = (*route)[i];
    if (!t) continue;
    double time = 0.0;
    const float pace = legPace();
    const eng::Vec3 pos = transform().position();
    const eng::Vec3 tp = t->position();
    // The slot keeps its own height: from y 0.5, a point at (4, 2, 3) gives the target (4, 0.5,
    // 3). The leg length is measured to this target, so height differences cost no time.
    const eng::Vec3 targetPos(tp.x, pos.y, tp.z);
    const double timeEffect =
        static_cast<double>(pace) * static_cast<double>(glm::distance(pos, targetPos));
    // The engine's time rule: the sum is kept in double, and rounding in it (18 x 1/60 =
    // 0.29999...) does not cost a frame.
    while (!eng::timeReached(time, timeEffect)) {
      // The position is computed from the start of the leg, so frame errors do not add up. Halfway
      // through a 0.6 s leg the curve is read at 0.5; the clamp keeps the result between the two
      // ends.
      const float f = eng::clamp01(ac.evaluate(static_cast<float>(time / timeEffect)));
      transform().setPosition(pos + (targetPos - pos) * f);
      time += deltaTime();
      co_await eng::nextFrame();
    }
    // The pick-up is tied to the name of the point's object and happens on arrival. The flag is
    // what later makes a crash spill the cash.
    if (t->gameObject().name() == "Bank") {
      MoneyCollected = true;
      scene().trace().event("bank", {{"car", colorName}});
      if (carParent && carParent->NotiMoneyCollected) carParent->NotiMoneyCollected->ShowMessage();
      if (current) current->MoneyCollected();
    }
    // The loop ends without drawing the full fraction, so the slot is set exactly on the target
    // and the next leg starts from there.
    transform().setPosition(targetPos);
    setYaw(transform(), t->eulerAngles().y);
  }
  if (current) current->LapDone();
  // Leaves time for the body's 0.33 s shrink before the report hides the slot. A crash during this
  // second stops the routine, and the lap is then not reported.
  co_await eng::wait(kLapReportDelay);
  if (carParent) carParent->ReportCarLapDone(this);
}

void CarUnit::DisappeatUnit() {
  gameObject().setActive(false);
}

void CarUnit::BlastItUp() {
  startRoutine("BlastItUpIe", BlastItUpIe());
}

eng::Routine CarUnit::BlastItUpIe() {
  WreckFlags flags(wrecking_, shrinking_);
  co_await eng::wait(kWreckLies);
  if (TransformAnimations* ta = tweens(); ta && current)
    ta->scaleDownObj(&current->transform(), eng::Vec3(0.f), kWreckShrink, "ei", 0.f);
  shrinking_ = true;
  co_await eng::wait(kWreckShrinkWait);
  if (current) current->BlastItUp();
  gameObject().setActive(false);
}

void CarUnit::SelfHit(eng::Vec3 point) {
  if (AudioManager* a = audio(); a && current && current->SourceAudio)
    a->removeObj(current->SourceAudio, false);
  // Travel has to stop before the body is pushed, or the routine would go on setting the slot's
  // position.
  stopRoutine("PointSystemIe");
  scene().trace().event("crash", {{"car", colorName},
                                  {"cash", MoneyCollected},
                                  {"x", point.x},
                                  {"y", point.y},
                                  {"z", point.z}});
  if (carParent) carParent->CarHit(this);
  // Both crash paths test this before calling, so later contacts are ignored until the reset.
  used = true;
}

void CarUnit::ResetCarAfterHit() {
  if (wrecking_) {
    // The wreck is cut short: finish it now rather than let it hide the slot (or shrink its
    // body) after the slot has been made ready and sent again.
    const bool shrinking = shrinking_;
    // Destroying the routine's frame clears both flags, which is why shrinking_ is copied first.
    stopRoutine("BlastItUpIe");
    if (current) {
      current->BlastItUp();
      // The shrink tween cannot be stopped; a later tween back to full size outlasts it.
      if (TransformAnimations* ta = tweens(); ta && shrinking)
        ta->scaleDownObj(&current->transform(), eng::Vec3(1.f), kWreckShrink, "ei", 0.f);
    }
    gameObject().setActive(false);
  }
  used = false;
  if (current) current->transform().setLocalScale(eng::Vec3(1.f));
  transform().setLocalScale(eng::Vec3(1.f));
  transform().setEulerAngles(eng::Vec3(0.f));
  // Undoes what the crash did to the body: it is frozen again without gravity, and the speed and
  // spin left by the push are cleared.
  if (current && current->rgbd) {
    eng::RigidBody& rb = *current->rgbd;
    rb.setConstraints(eng::kFreezeAll);
    rb.setUseGravity(false);
    rb.setVelocity(eng::Vec3(0.f));
    rb.setAngularVelocity(eng::Vec3(0.f));
  }
}

void CarUnit::describe(eng::Describe& d) {
  d.field("carParent", carParent);
  d.field("Car", Car);
  d.field("Human", Human);
  d.field("Bike", Bike);
  d.field("current", current);
  d.field("colorName", colorName);
  d.field("ac", ac);
  d.field("used", used);
  d.field("MoneyCollected", MoneyCollected);
  d.method("DisappeatUnit", &CarUnit::DisappeatUnit);
  d.method("BlastItUp", &CarUnit::BlastItUp);
  d.method("ResetCarAfterHit", &CarUnit::ResetCarAfterHit);
}

}  // namespace game
