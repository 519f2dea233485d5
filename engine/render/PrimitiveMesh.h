#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Model.h"

namespace eng {

/// The triangles of a primitive shape as a flat list of corners (three per triangle), wound
/// counter-clockwise seen from outside in the right-handed world. Built once per shape on first
/// use and kept for the program's life. Shapes, all inside [-0.5, 0.5]^3:
/// - Box: the whole cube. RoundedBox: the cube with its edges and corners bevelled.
/// - Cylinder, Cone (apex at +Y), Capsule (caps a quarter of its height each): standing on Y.
/// - Sphere: a low-poly ball of diameter 1. Plane: a square at y = 0 facing +Y.
/// - Wedge: a ramp, full height at the back (-Z), down to nothing at the front (+Z).
/// - Torus: a ring in the XZ plane, outer diameter 1, tube 0.3 thick.
const std::vector<Vec3>& primitiveMesh(Shape shape);

}  // namespace eng
