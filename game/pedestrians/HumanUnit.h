#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Collider;
class ParticleEffect;
class Sprite;
class Transform;
}  // namespace eng

namespace game {

class HumanManager;

/// One pooled pedestrian: walks into the money-rain area, protests, is paid, leaves.
///
/// States: free (inactive) -> walking -> protesting (a jump every 2 s, an anger report with
/// every jump but the first) -> leaving (1.25 s after satisfaction or forced removal it reports
/// back to its manager). Money can satisfy it while walking or protesting.
class HumanUnit : public eng::ComponentT<HumanUnit> {
 public:
  /// Scene-authored manager.
  HumanManager* mang = nullptr;
  /// Scene-authored burst played when the pedestrian leaves.
  eng::ParticleEffect* stars = nullptr;
  /// Scene-authored visible body, a child of the pedestrian; it wobbles, jumps and shrinks.
  eng::Transform* HumanMesh = nullptr;
  /// Scene-authored money icon, a child of the pedestrian, inactive until it leaves.
  eng::Sprite* currencyIcon = nullptr;

  /// Resets the pedestrian (collider on, body upright at full scale, no money), places it on
  /// `startPoint` facing `finalPos` and starts its walk ("MovePlayerIe") and wobble
  /// ("CreateMovementEffectIe"). Called by the manager's sending routine.
  void StartHumanMovement(eng::Transform* startPoint, eng::Vec3 finalPos);
  /// Makes the pedestrian leave at once: stars, collider off, body shrinks over 0.33 s,
  /// "CallHumanBackIe" started.
  void forceRemove();
  /// Money items received during the current walk, 0 to 6.
  int moneyCollected() const { return MoneyCollected; }

  void describe(eng::Describe& d) override;
  /// Finds the collider of the pedestrian's own object.
  void awake() override;
  /// Counts solid contacts with colliders tagged "Money"; the sixth satisfies.
  void onCollisionEnter(const eng::Collision& c) override;

 private:
  eng::Routine MovePlayerIe(eng::Vec3 finalPos);
  eng::Routine CreateMovementEffectIe();
  eng::Routine CallHumanBackIe();
  void play(const char* name);
  int MoneyCollected = 0;
  eng::Collider* col = nullptr;
};

}  // namespace game
