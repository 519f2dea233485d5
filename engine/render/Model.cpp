/*
 * Gives the enums of model and particle data their names, lists the fields of models and their
 * parts, and places a part in its model's space. partMatrix builds the resting matrix from
 * position, rotation and size, then turns legs and arms by the stride value its caller passes in,
 * keeping nothing between calls.
 */
#include "engine/render/Model.h"

#include <array>

#include "engine/render/ParticleEffect.h"
#include "engine/scene/Transform.h"

namespace eng {

std::span<const std::string_view> enumNames(Shape) {
  // The names follow the order of the enumerators, so a new shape needs its name at the same
  // place.
  static constexpr std::array<std::string_view, kShapeCount> kNames{
      "Box", "RoundedBox", "Cylinder", "Cone", "Sphere", "Capsule", "Plane", "Wedge", "Torus"};
  return kNames;
}

std::span<const std::string_view> enumNames(PoseSlot) {
  static constexpr std::array<std::string_view, 7> kNames{
      "None", "LegLeft", "LegRight", "ArmLeft", "ArmRight", "Body", "Head"};
  return kNames;
}

// Kept here beside the other enum tables of the renderer's data.
std::span<const std::string_view> enumNames(ParticleStyle) {
  static constexpr std::array<std::string_view, 5> kNames{"Flash", "Smoke", "Stars", "Money",
                                                          "Puff"};
  return kNames;
}

void ModelPart::describe(Describe& d) {
  d.field("shape", shape);
  d.field("position", position);
  d.field("rotation", rotation);
  d.field("size", size);
  d.field("color", color);
  d.field("material", material);
  d.field("pose", pose);
}

Mat4 partMatrix(const ModelPart& part, float swing) {
  // Applied right to left: size scales along the part's own axes before the rotation, so a turned
  // part is not skewed.
  Mat4 m = glm::translate(Mat4(1.f), part.position) *
           glm::mat4_cast(Transform::fromEuler(part.rotation)) * glm::scale(Mat4(1.f), part.size);
  float sign = 0.f;
  switch (part.pose) {
    case PoseSlot::LegLeft:
      sign = 1.f;
      break;
    case PoseSlot::LegRight:
      sign = -1.f;
      break;
    case PoseSlot::ArmLeft:
      sign = -1.f;
      break;
    case PoseSlot::ArmRight:
      sign = 1.f;
      break;
    default:
      return m;
  }
  constexpr float kMaxSwing = glm::radians(35.f);
  // Half the height above the centre along the model's Y axis, whatever the part's rotation:
  // position.y 0.5 and size.y 1 give a pivot at y = 1.
  const Vec3 pivot = part.position + Vec3(0.f, part.size.y * 0.5f, 0.f);
  const Mat4 turn = glm::translate(Mat4(1.f), pivot) *
                    glm::rotate(Mat4(1.f), sign * swing * kMaxSwing, Vec3(1.f, 0.f, 0.f)) *
                    glm::translate(Mat4(1.f), -pivot);
  return turn * m;
}

void Model::describe(Describe& d) {
  d.field("parts", parts);
  d.field("isStatic", isStatic);
  d.field("shadow", shadow);
  d.field("ground", ground);
  d.field("runStates", runStates);
  d.field("fallStates", fallStates);
  d.field("strideRate", strideRate);
}

}  // namespace eng
