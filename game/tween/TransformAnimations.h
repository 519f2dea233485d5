#pragma once
#include <string>
#include <string_view>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Weak.h"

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
///
/// Every tween waits `delay` seconds (nothing is written before), reads its start value, then
/// writes start + (target - start) * clamp01(curve(timer / effectTime)) once per frame while
/// timer <= effectTime, and finally writes the target value exactly. Targets are held by weak
/// handle: a target destroyed meanwhile ends its tween quietly, with no further write.
/// An effectTime of 0 counts as already complete (progress 1); a negative one skips the
/// interpolation. Deactivating this component's object ends every running tween.
class TransformAnimations : public eng::ComponentT<TransformAnimations> {
 public:
  /// The scene's tween library; set when the component is created.
  static TransformAnimations* ins;

  /// Selected by "ei"; also read directly by the anger meter.
  eng::Curve easeIn = eng::Curve::easeIn();
  /// Selected by "eo".
  eng::Curve easeOut = eng::Curve::easeOut();
  /// Selected by every key other than "l", "ei" and "eo".
  eng::Curve easeInOut = eng::Curve::easeInOut();
  /// Selected by "l"; also read directly by pedestrians and traffic vehicles.
  eng::Curve Linar = eng::Curve::linear();
  /// Authored, read by no operation.
  eng::Curve tweenCurve = eng::Curve::easeInOut();

  /// The curve a key selects (exact, case-sensitive comparison).
  const eng::Curve& curveFor(std::string_view key) const;

  /// Pulse: local scale out to `percentage` times its value at the call (easeIn) and back
  /// (easeOut), each half taking effectTime / 2; ends on the scale read at the call.
  void tweenObj(eng::Transform* trans, float percentage, float effectTime);
  /// Local scale to `tragetScale`.
  void scaleDownObj(eng::Transform* trans, eng::Vec3 tragetScale, float effectTime,
                    std::string_view curve, float delay);
  /// Sound source volume to `tragetScale`.
  void volumeChange(eng::SoundSource* trans, float tragetScale, float effectTime,
                    std::string_view curve, float delay);
  /// UI rectangle: anchored position to (targetPos.x, targetPos.y); z is ignored.
  void makeObjMove(eng::UiRect* trans, eng::Vec3 targetPos, float effectTime,
                   std::string_view curve, float delay);
  /// Scene node: world position when world is "w", else local position.
  void makeObjMove(eng::Transform* trans, eng::Vec3 targetPos, std::string_view world,
                   float effectTime, std::string_view curve, float delay);
  /// Euler angles ("w": world, else local), blended as plain numbers (no wrap-around).
  void makeObjRotate(eng::Transform* trans, eng::Vec3 targetPos, std::string_view world,
                     float effectTime, std::string_view curve, float delay);
  /// Rotation ("w": world, else local), by normalised blend.
  void makeObjRotate(eng::Transform* trans, eng::Quat targetPos, std::string_view world,
                     float effectTime, std::string_view curve, float delay);
  /// UI raw image colour.
  void changeColor(eng::UiRawImage* mat, eng::Color newColor, float effectTime,
                   std::string_view curve, float delay);
  /// Material main colour.
  void changeColor(eng::Material* mat, eng::Color newColor, float effectTime,
                   std::string_view curve, float delay);
  /// Material colour property `field`, blended from the main colour; the property ends on the
  /// colour of the last interpolation frame, not on newColor ((0, 0, 0, 0) when there was none).
  void changeColor(eng::Material* mat, std::string_view field, eng::Color newColor,
                   float effectTime, std::string_view curve, float delay);
  /// UI image colour.
  void changeColor(eng::UiImage* mat, eng::Color newColor, float effectTime, std::string_view curve,
                   float delay);
  /// UI text label colour.
  void changeColor(eng::UiTextLabel* mat, eng::Color newColor, float effectTime,
                   std::string_view curve, float delay);
  /// World text label colour.
  void changeColor(eng::WorldTextLabel* mat, eng::Color newColor, float effectTime,
                   std::string_view curve, float delay);
  /// Sprite colour.
  void changeColor(eng::Sprite* mat, eng::Color newColor, float effectTime, std::string_view curve,
                   float delay);
  /// UI text colour.
  void changeColor(eng::UiText* mat, eng::Color newColor, float effectTime, std::string_view curve,
                   float delay);
  /// After t seconds, activate (status true) or deactivate obj (if it still exists).
  void DisableObjectCall(eng::GameObject* obj, float t, bool status);
  /// The routine of DisableObjectCall, not started: nothing happens unless the caller starts it.
  eng::Routine DisableObject(eng::GameObject* obj, float t, bool status);

  void describe(eng::Describe& d) override;
  void awake() override;
  void onDestroy() override;

 private:
  eng::Routine _tweenObj(eng::Weak<eng::Transform> trans, float percentage, float effectTime,
                         const eng::Curve* inCurve, const eng::Curve* OutCurve);
  eng::Routine _changeColor(eng::Material* mat, std::string field, eng::Color newColor,
                            float effectTime, const eng::Curve* anims, float delay);
  eng::Routine DisableObjectIe(eng::Weak<eng::GameObject> obj, float t, bool status);
};

}  // namespace game
