#pragma once
// Private to engine/load: turning JSON values into field values. Included only by the loader's
// own .cpp files (it carries the JSON library's types).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/load/detail/LoadContext.h"
#include "engine/load/detail/ValueReaders.h"
#include "engine/scene/Describe.h"

namespace eng::load {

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
