#pragma once
// Private to engine/load: turning JSON values into field values. Included only by the loader's
// own .cpp files (it carries the JSON library's types).
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Describe.h"

namespace eng {
class Scene;
}

namespace eng::load {

using Json = nlohmann::json;

/// Thrown inside the loader and turned into "<file>: <path>: <reason>" at its edge.
struct LoadFailure {
  std::string path;
  std::string reason;
};

/// What every stage of one load shares.
struct LoadContext {
  explicit LoadContext(Scene& s) : scene(s) {}
  Scene& scene;
  /// The file's "curves" table.
  std::map<std::string, Curve, std::less<>> curves;
  /// Names of the file's assets by kind ("sound", "material", "image"), for messages.
  std::map<std::string, std::vector<std::string>, std::less<>> assetNames;
  /// Appended to every reason while a prefab instance is built or resolved, so a problem that
  /// shows only in one instance says which.
  std::string note;

  /// Ends the load with a problem at `path`.
  [[noreturn]] void fail(const std::string& path, const std::string& reason) const;
};

// Message helpers.
/// A name or string value for a message, in quotes, shortened when long.
std::string inQuotes(std::string_view s);
/// "the string \"x\"", "the number 3", "a list of 2 items", ... for "got ..." in messages.
std::string describeJson(const Json& v);
/// Up to a dozen names, comma separated ("a, b, c, ...").
std::string joinNames(const std::vector<std::string>& names);
/// `path` + ".key" (or `path` + "[\"odd key\"]").
std::string keyPath(const std::string& path, std::string_view key);
/// `path` + "[i]".
std::string indexPath(const std::string& path, std::size_t i);
/// The registered name of a type, else its C++ name.
std::string typeLabel(std::type_index t);

// Value readers: each fails with the value's path and what was expected.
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
/// An inline curve {"keys": [...]}; with `allowNames` also a name from the curves table or a
/// built-in shape.
Curve readCurve(const LoadContext& ctx, const Json& v, const std::string& path, bool allowNames);

// Paths between objects.
/// The object a path names: "/A/B" from the scene roots, else from `owner` ("." is the owner,
/// ".." its parent).
GameObject& resolveObject(const LoadContext& ctx, GameObject& owner, std::string_view ref,
                          const std::string& path);
/// As resolveObject, but a last segment "*" names all children of the object, in order.
std::vector<GameObject*> resolveObjects(const LoadContext& ctx, GameObject& owner,
                                        std::string_view ref, const std::string& path);

/// One authored field value and where it was written.
struct FieldSource {
  const Json* value = nullptr;
  std::string path;
  bool used = false;
};
/// Authored fields of one component (or record) by name; later layers (prefab uses and
/// overrides) replace earlier ones field by field.
using FieldMap = std::map<std::string, FieldSource, std::less<>>;

/// A Describe visitor that writes authored JSON values into the fields a component lists.
/// The loader runs it twice per component: Values (plain values, curves, assets, records) while
/// objects are being built, then References (objects, nodes, components, event hooks) once
/// every object exists.
class FieldReader : public Describe {
 public:
  enum class Pass { Values, References };

  /// `owner` anchors relative paths; `what` names the component type (or record) in messages.
  FieldReader(LoadContext& ctx, Pass pass, FieldMap& fields, GameObject& owner, std::string what);

  /// After describe() in the Values pass: fails on the first authored field nobody listed.
  void checkAllUsed() const;

  void field(std::string_view name, bool& v) override;
  void field(std::string_view name, int& v) override;
  void field(std::string_view name, float& v) override;
  void field(std::string_view name, std::string& v) override;
  void field(std::string_view name, Vec2& v) override;
  void field(std::string_view name, Vec3& v) override;
  void field(std::string_view name, Color& v) override;
  void field(std::string_view name, Curve& v) override;
  void field(std::string_view name, EventHook& v) override;
  void field(std::string_view name, std::vector<std::string>& v) override;
  void field(std::string_view name, std::vector<Vec3>& v) override;
  void enumField(std::string_view name, int& v, std::span<const std::string_view> names) override;
  void refField(std::string_view name, const RefSlot& s) override;
  void refListField(std::string_view name, const RefListSlot& s) override;
  void assetField(std::string_view name, const AssetSlot& s) override;
  void recordListField(std::string_view name, const RecordListSlot& s) override;
  void methodEntry(std::string_view, const std::function<void()>&) override {}
  using Describe::field;

 private:
  /// The authored value of `name` for this pass, or nullptr when it is not authored (or is
  /// read in the other pass). Marks the field as used.
  const FieldSource* take(std::string_view name, Pass wanted);

  LoadContext& ctx_;
  Pass pass_;
  FieldMap& fields_;
  GameObject& owner_;
  std::string what_;
  std::vector<std::string> listed_;
};

}  // namespace eng::load
