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

class CarUnit;

/// A runner body (car, running human or bike): effects, collisions with traffic, crash.
class Unit : public eng::ComponentT<Unit> {
 public:
  CarUnit* parent = nullptr;
  eng::SoundSource* SourceAudio = nullptr;
  eng::SoundSource* MoneySpill = nullptr;
  eng::ParticleEffect* moneyFlush = nullptr;
  eng::ParticleEffect* HitFlash = nullptr;
  eng::ParticleEffect* AfterHitSmoke = nullptr;
  eng::ParticleEffect* MoneySpreadEffect = nullptr;
  std::vector<eng::Transform*> CarMesh;
  eng::Sprite* shadow = nullptr;
  eng::GameObject* cashStash = nullptr;
  eng::RigidBody* rgbd = nullptr;
  eng::Collider* selfPlayer = nullptr;
  std::vector<eng::Collider*> col;
  std::string EngineName = "CarEngineLoop";
  std::string HitSound = "MetalHit";
  bool haveAnimator = false;
  eng::Animator* anim = nullptr;

  void ShootCar();
  void MoneyCollected();
  void LapDone();
  void BlastItUp();
  void SelfHit(eng::Vec3 point);
  void PlayerHitSelf();

  void describe(eng::Describe& d) override;
  void awake() override;
  void onCollisionEnter(const eng::Collision& c) override;
  void onTriggerEnter(eng::Collider& other) override;

 private:
  eng::Vec3 StashVector{1.f};
};

}  // namespace game
