#include "engine/load/EngineComponents.h"

#include "engine/audio/SoundSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLabel.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/scene/ComponentRegistry.h"

namespace eng {

void registerEngineComponents() {
  auto& r = ComponentRegistry::instance();
  if (r.has("SoundSource")) return;
  r.add<SoundSource>("SoundSource");
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<RigidBody>("RigidBody");
  r.add<Sprite>("Sprite");
  r.add<ParticleEffect>("ParticleEffect");
  r.add<Animator>("Animator");
  r.add<UiImage>("UiImage");
  r.add<UiRawImage>("UiRawImage");
  r.add<UiRect>("UiRect");
  r.add<UiText>("UiText");
  r.add<UiTextLabel>("UiTextLabel");
  r.add<WorldTextLabel>("WorldTextLabel");
  r.add<Camera>("Camera");
}

}  // namespace eng
