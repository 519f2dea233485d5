#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Animator;
class Collider;
class GameObject;
class ParticleEffect;
class RigidBody;
class SoundSource;
class Sprite;
class Transform;
}  // namespace eng

namespace game {

class AudioManager;
class CarUnit;

/// A runner body (car, running human or bike): effects, collisions with traffic, crash.
class Unit : public eng::ComponentT<Unit> {
 public:
  /// The slot that carries this body.
  CarUnit* parent = nullptr;
  /// Plays the engine loop while the runner travels.
  eng::SoundSource* SourceAudio = nullptr;
  /// Plays "MoneyRain" at a crash with the cash on board.
  eng::SoundSource* MoneySpill = nullptr;
  /// Cash flurry: from the pick-up until the lap ends or the runner crashes.
  eng::ParticleEffect* moneyFlush = nullptr;
  eng::ParticleEffect* HitFlash = nullptr;
  eng::ParticleEffect* AfterHitSmoke = nullptr;
  /// Money scattered by a crash with the cash on board.
  eng::ParticleEffect* MoneySpreadEffect = nullptr;
  /// Visible parts: grown to 1 at launch, shrunk to 0 at the end of a lap.
  std::vector<eng::Transform*> CarMesh;
  /// Shadow on the road: alpha 0.4 while travelling, 0 otherwise.
  eng::Sprite* shadow = nullptr;
  /// Shown from the pick-up at "Bank".
  eng::GameObject* cashStash = nullptr;
  /// Frozen while travelling, free after a crash.
  eng::RigidBody* rgbd = nullptr;
  /// Enabled 0.05 s after launch, disabled at the end of the lap and at a crash.
  eng::Collider* selfPlayer = nullptr;
  /// Further colliders, enabled at launch and again at the end of the lap.
  std::vector<eng::Collider*> col;
  /// Sound name of the engine loop.
  std::string EngineName = "CarEngineLoop";
  /// Sound name of the crash.
  std::string HitSound = "MetalHit";
  /// The body has an animation controller (the running human): triggers instead of a push.
  bool haveAnimator = false;
  eng::Animator* anim = nullptr;

  /// Prepares the body for a run: sits on the slot, engine loop, meshes grow, shadow fades in.
  void ShootCar();
  /// The cash was picked up: stash shown and grown, flurry playing, "ItemCollect".
  void MoneyCollected();
  /// End of the route: collider off, shadow out, engine off, "SoftTing", meshes shrink.
  void LapDone();
  /// The wreck is over: its effects are switched off.
  void BlastItUp();
  /// The crash reaction at `point`: effects, sounds, and (without an animator) a push.
  void SelfHit(eng::Vec3 point);
  /// Fires "HitHuman" on a body with an animation controller (for scene-bound hooks).
  void PlayerHitSelf();

  /// The push of the latest crash (none for a body with an animator).
  struct Blast {
    float strength = 0.f;   ///< explosion strength passed to the rigid body
    eng::Vec3 center{0.f};  ///< explosion centre, world
    eng::Vec3 torque{0.f};  ///< torque impulse passed to the rigid body
    int count = 0;          ///< pushes so far
  };
  const Blast& lastBlast() const { return lastBlast_; }

  void describe(eng::Describe& d) override;
  void awake() override;
  void onCollisionEnter(const eng::Collision& c) override;
  void onTriggerEnter(eng::Collider& other) override;

 private:
  AudioManager* audio() const;
  void trigger(const char* name);

  eng::Vec3 StashVector{1.f};
  Blast lastBlast_;
};

}  // namespace game
