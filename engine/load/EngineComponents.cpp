/*
 * Enters the engine's component types in the shared ComponentRegistry, each under a name written
 * out as a string. The event bindings read by FieldReader look types up by these strings, so this
 * has to run before a scene that uses them is loaded.
 */
#include "engine/load/EngineComponents.h"

#include "engine/audio/SoundSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLabel.h"
#include "engine/render/UiButton.h"
#include "engine/render/UiCanvas.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiSafeArea.h"
#include "engine/scene/ComponentRegistry.h"

namespace eng {

namespace {
// Name by name, so that a type registered earlier (by a test, say) does not stop the rest.
template <class T>
void add(const char* name) {
  // A name that is already taken keeps the type it was first registered with, even if that is not
  // T.
  auto& r = ComponentRegistry::instance();
  if (!r.has(name)) r.add<T>(name);
}
}  // namespace

// The strings are part of the scene format: changing one breaks the scenes that use it.
void registerEngineComponents() {
  add<SoundSource>("SoundSource");
  add<BoxCollider>("BoxCollider");
  add<SphereCollider>("SphereCollider");
  add<CapsuleCollider>("CapsuleCollider");
  add<RigidBody>("RigidBody");
  add<Sprite>("Sprite");
  add<ParticleEffect>("ParticleEffect");
  add<Animator>("Animator");
  add<UiImage>("UiImage");
  add<UiRawImage>("UiRawImage");
  add<UiRect>("UiRect");
  add<UiButton>("UiButton");
  add<UiCanvas>("UiCanvas");
  add<UiSafeArea>("UiSafeArea");
  add<UiText>("UiText");
  add<UiTextLabel>("UiTextLabel");
  add<WorldTextLabel>("WorldTextLabel");
  add<Camera>("Camera");
  add<Model>("Model");
}

}  // namespace eng
