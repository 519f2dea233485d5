#pragma once
#include <string_view>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class GameObject;
class Material;
class Sprite;
class SoundSource;
class Transform;
class UiImage;
class UiRawImage;
class UiRect;
class UiText;
class UiTextLabel;
class WorldTextLabel;
}  // namespace eng

namespace game {

/// The tween library: timed, curve-driven changes of one value, run as routines of this
/// component. Callers start a tween and forget it. Curve keys: "l" Linar, "ei" easeIn,
/// "eo" easeOut, anything else easeInOut. The `world` argument: only "w" means world space.
class TransformAnimations : public eng::ComponentT<TransformAnimations> {
 public:
  static TransformAnimations* ins;

  eng::Curve easeIn = eng::Curve::easeIn();
  eng::Curve easeOut = eng::Curve::easeOut();
  eng::Curve easeInOut = eng::Curve::easeInOut();
  eng::Curve Linar = eng::Curve::linear();
  eng::Curve tweenCurve = eng::Curve::easeInOut();

  /// The curve a key selects (exact, case-sensitive).
  const eng::Curve& curveFor(std::string_view key) const;

  void tweenObj(eng::Transform* trans, float percentage, float effectTime);
  void scaleDownObj(eng::Transform* trans, eng::Vec3 tragetScale, float effectTime,
                    std::string_view curve, float delay);
  void volumeChange(eng::SoundSource* trans, float tragetScale, float effectTime,
                    std::string_view curve, float delay);
  /// UI rectangle: anchored position to (targetPos.x, targetPos.y); z is ignored.
  void makeObjMove(eng::UiRect* trans, eng::Vec3 targetPos, float effectTime,
                   std::string_view curve, float delay);
  /// Scene node: world position when world is "w", else local position.
  void makeObjMove(eng::Transform* trans, eng::Vec3 targetPos, std::string_view world,
                   float effectTime, std::string_view curve, float delay);
  /// Euler angles, blended as plain numbers (no wrap-around).
  void makeObjRotate(eng::Transform* trans, eng::Vec3 targetPos, std::string_view world,
                     float effectTime, std::string_view curve, float delay);
  /// Rotation, by normalised blend.
  void makeObjRotate(eng::Transform* trans, eng::Quat targetPos, std::string_view world,
                     float effectTime, std::string_view curve, float delay);
  void changeColor(eng::UiRawImage* mat, eng::Color newColor, float effectTime,
                   std::string_view curve, float delay);
  /// Material main colour.
  void changeColor(eng::Material* mat, eng::Color newColor, float effectTime,
                   std::string_view curve, float delay);
  /// Material colour property `field` (ends on the last interpolated colour).
  void changeColor(eng::Material* mat, std::string_view field, eng::Color newColor,
                   float effectTime, std::string_view curve, float delay);
  void changeColor(eng::UiImage* mat, eng::Color newColor, float effectTime,
                   std::string_view curve, float delay);
  void changeColor(eng::UiTextLabel* mat, eng::Color newColor, float effectTime,
                   std::string_view curve, float delay);
  void changeColor(eng::WorldTextLabel* mat, eng::Color newColor, float effectTime,
                   std::string_view curve, float delay);
  void changeColor(eng::Sprite* mat, eng::Color newColor, float effectTime,
                   std::string_view curve, float delay);
  void changeColor(eng::UiText* mat, eng::Color newColor, float effectTime,
                   std::string_view curve, float delay);
  /// After t seconds, activate (status true) or deactivate obj.
  void DisableObjectCall(eng::GameObject* obj, float t, bool status);
  /// The routine of DisableObjectCall, not started.
  eng::Routine DisableObject(eng::GameObject* obj, float t, bool status);

  void describe(eng::Describe& d) override;
  void awake() override;
  void onDestroy() override;
};

}  // namespace game
