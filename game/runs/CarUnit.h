#pragma once
#include <string>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Transform;
}

namespace game {

class AudioManager;
class CarManager;
class Unit;
class Level;

/// One runner slot: takes the level's body and runs the route, lap after lap.
class CarUnit : public eng::ComponentT<CarUnit> {
 public:
  CarManager* carParent = nullptr;
  /// The three bodies, children of the slot; one is used per run.
  Unit* Car = nullptr;
  Unit* Human = nullptr;
  Unit* Bike = nullptr;
  /// The body of the current run; set at launch.
  Unit* current = nullptr;
  /// Shown by the fleet board.
  std::string colorName;
  /// The route of the current run: the level's own list, not a copy; null before the first.
  const std::vector<eng::Transform*>* points = nullptr;
  /// Easing of every leg: elapsed fraction of the leg -> travelled fraction.
  eng::Curve ac = eng::Curve::easeInOut();
  /// True from a crash until ResetCarAfterHit(); a crashed slot ignores further hits.
  bool used = false;
  /// True once the runner has picked up the cash in the current run.
  bool MoneyCollected = false;

  /// Launches the runner on route `p` of level `c`; the slot must be active. The slot keeps
  /// `p` itself (not a copy) for the whole run: it must outlive the run, like a level's route.
  void ShootCar(const std::vector<eng::Transform*>& p, Level* c);
  /// A temporary route would be gone while the runner still travels it.
  void ShootCar(const std::vector<eng::Transform*>&& p, Level* c) = delete;
  /// Deactivates the slot.
  void DisappeatUnit();
  /// Starts the wreck ("BlastItUpIe"): 3 s lying, 0.33 s shrinking, then the slot is hidden.
  void BlastItUp();
  /// The runner crashed at `point`: travel stops, the crash is reported, `used` is set.
  void SelfHit(eng::Vec3 point);
  /// Makes a crashed slot ready again. A wreck still under way is ended at once (the slot is
  /// hidden now and its body restored to full size), so it can never hide or shrink the slot
  /// after it has been sent again.
  void ResetCarAfterHit();

  void describe(eng::Describe& d) override;

 private:
  eng::Routine PointSystemIe();
  eng::Routine BlastItUpIe();
  /// Seconds per scene unit of the next leg (kind of runner times the multiplier).
  float legPace() const;
  AudioManager* audio() const;

  Level* lvl = nullptr;
  bool wrecking_ = false;   // "BlastItUpIe" is under way
  bool shrinking_ = false;  // ...and has started shrinking the body
};

}  // namespace game
