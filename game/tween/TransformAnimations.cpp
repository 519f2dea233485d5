#include "game/tween/TransformAnimations.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

TransformAnimations* TransformAnimations::ins = nullptr;
const eng::Curve& TransformAnimations::curveFor(std::string_view key) const { return easeInOut; }
void TransformAnimations::tweenObj(eng::Transform* trans, float percentage, float effectTime) {}
void TransformAnimations::scaleDownObj(eng::Transform* trans, eng::Vec3 tragetScale, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::volumeChange(eng::SoundSource* trans, float tragetScale, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::makeObjMove(eng::UiRect* trans, eng::Vec3 targetPos, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::makeObjMove(eng::Transform* trans, eng::Vec3 targetPos, std::string_view world, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::makeObjRotate(eng::Transform* trans, eng::Vec3 targetPos, std::string_view world, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::makeObjRotate(eng::Transform* trans, eng::Quat targetPos, std::string_view world, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::changeColor(eng::UiRawImage* mat, eng::Color newColor, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::changeColor(eng::Material* mat, eng::Color newColor, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::changeColor(eng::Material* mat, std::string_view field, eng::Color newColor, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::changeColor(eng::UiImage* mat, eng::Color newColor, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::changeColor(eng::UiTextLabel* mat, eng::Color newColor, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::changeColor(eng::WorldTextLabel* mat, eng::Color newColor, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::changeColor(eng::Sprite* mat, eng::Color newColor, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::changeColor(eng::UiText* mat, eng::Color newColor, float effectTime, std::string_view curve, float delay) {}
void TransformAnimations::DisableObjectCall(eng::GameObject* obj, float t, bool status) {}
eng::Routine TransformAnimations::DisableObject(eng::GameObject* obj, float t, bool status) { co_return; }
void TransformAnimations::describe(eng::Describe& d) {}
void TransformAnimations::awake() {}
void TransformAnimations::onDestroy() {}

}  // namespace game
