#pragma once
// Private to engine/load: turning JSON values into plain values. Included only by the loader's
// own .cpp files (it carries the JSON library's types).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/load/detail/LoadContext.h"

namespace eng::load {

using Json = nlohmann::json;

/// "the string \"x\"", "the number 3", "a list of 2 items", ... for "got ..." in messages.
std::string describeJson(const Json& v);

// Each reader fails with the value's path and what was expected.
const Json& expectObject(const LoadContext& ctx, const Json& v, const std::string& path,
                         std::string_view what);
const Json& expectArray(const LoadContext& ctx, const Json& v, const std::string& path,
                        std::string_view what);
/// Fails on the first key of `obj` not in `allowed`, naming `what` and the allowed keys.
void checkKeys(const LoadContext& ctx, const Json& obj, const std::string& path,
               std::string_view what, const std::vector<std::string_view>& allowed);
bool readBool(const LoadContext& ctx, const Json& v, const std::string& path);
int readInt(const LoadContext& ctx, const Json& v, const std::string& path);
float readFloat(const LoadContext& ctx, const Json& v, const std::string& path);
std::string readString(const LoadContext& ctx, const Json& v, const std::string& path);
Vec2 readVec2(const LoadContext& ctx, const Json& v, const std::string& path);
Vec3 readVec3(const LoadContext& ctx, const Json& v, const std::string& path);
Color readColor(const LoadContext& ctx, const Json& v, const std::string& path);
/// The value readFloat accepts, or nothing (no message is built).
std::optional<float> floatValue(const Json& v);
/// The value readVec3 accepts, when it is a plain [x, y, z] list; else nothing.
std::optional<Vec3> vec3Value(const Json& v);
/// The value readColor accepts, when it is a plain [r, g, b] or [r, g, b, a] list; else
/// nothing.
std::optional<Color> colorValue(const Json& v);
/// An inline curve {"keys": [...]}; with `allowNames` also a name from the curves table or a
/// built-in shape.
Curve readCurve(const LoadContext& ctx, const Json& v, const std::string& path, bool allowNames);

}  // namespace eng::load
