#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// The primitive shapes a model is built from, each inside the unit cube [-0.5, 0.5]^3 of its
/// part and scaled by the part's size (see PrimitiveMesh.h for their exact forms).
enum class Shape : int { Box, RoundedBox, Cylinder, Cone, Sphere, Capsule, Plane, Wedge, Torus };
std::span<const std::string_view> enumNames(Shape);
inline constexpr int kShapeCount = 9;

/// Which limb of a procedurally posed runner a part is (None: the part never swings).
/// BlinkA and BlinkB are lamps rather than limbs: they light in turn, two and a half times a second
/// (a police car's light bar), dimmed to a third between flashes.
enum class PoseSlot : int {
  None,
  LegLeft,
  LegRight,
  ArmLeft,
  ArmRight,
  Body,
  Head,
  BlinkA,
  BlinkB
};
std::span<const std::string_view> enumNames(PoseSlot);

/// One primitive of a model, in the model object's local space.
struct ModelPart {
  Shape shape = Shape::Box;
  Vec3 position{0.f};
  Vec3 rotation{0.f};  ///< Euler degrees, in the Transform convention
  Vec3 size{1.f};
  Color color{1.f};
  /// When set, the part shows this material's "_Color", read every frame, instead of `color`.
  Material* material = nullptr;
  PoseSlot pose = PoseSlot::None;

  void describe(Describe& d);
};

/// A visible object made of primitive parts, drawn flat-shaded in the world.
///
/// Static models (`isStatic`) never move relative to their parent object: the static models of
/// one parent are merged once into one buffer and drawn with that parent's pose, so a whole level
/// costs one draw call and can slide without a rebuild. Moving models are drawn instanced by shape.
/// A model with `shadow` > 0 gets a soft dark blob of that radius on the ground plane y = `ground`
/// beneath it.
///
/// A model with posed parts swings its legs and arms and bobs while the Animator on its object
/// (or the nearest ancestor with one) is in one of `runStates`; in one of `fallStates` the
/// whole model lies on its back (turned 90 degrees about its X axis at its feet).
class Model : public ComponentT<Model> {
 public:
  std::vector<ModelPart> parts;
  bool isStatic = false;
  float shadow = 0.f;  ///< blob radius in world units; 0: no blob
  float ground = 0.f;  ///< world height of the ground the blob lies on
  std::vector<std::string> runStates;
  std::vector<std::string> fallStates;
  float strideRate = 2.4f;  ///< strides per second while running

  void describe(Describe& d) override;
};

/// The matrix of `part` in its model's space: translate, rotate (Euler degrees), scale to size.
/// `swing` in [-1, 1] is where a running stride is (the sine of its phase): legs and arms turn
/// forwards and back about the top of the part by up to 35 degrees, the left leg against the
/// right and each arm against the leg of its side; other parts ignore it.
Mat4 partMatrix(const ModelPart& part, float swing);

}  // namespace eng
