#pragma once
// Private to engine/load: references between objects by path.
#include <string>
#include <string_view>
#include <vector>

#include "engine/load/detail/LoadContext.h"

namespace eng {
class GameObject;
}

namespace eng::load {

/// The object a path names: "/A/B" from the scene roots, else from `owner` ("." is the owner,
/// ".." its parent).
GameObject& resolveObject(const LoadContext& ctx, GameObject& owner, std::string_view ref,
                          const std::string& path);
/// As resolveObject, but a last segment "*" names all children of the object, in order.
std::vector<GameObject*> resolveObjects(const LoadContext& ctx, GameObject& owner,
                                        std::string_view ref, const std::string& path);

}  // namespace eng::load
