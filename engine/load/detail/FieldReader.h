#pragma once
// Private to engine/load: turning JSON values into field values. Included only by the loader's
// own .cpp files (it carries the JSON library's types).
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/load/detail/LoadContext.h"
#include "engine/load/detail/ValueReaders.h"
#include "engine/scene/Describe.h"

namespace eng::load {

/// One authored field value and where it was written. The path is built only for a message.
struct FieldSource {
  const Json* value = nullptr;
  /// Path of the JSON object that holds the field; outlives the map.
  const std::string* base = nullptr;
  /// The field's name, a key of the document (which outlives the map).
  std::string_view key;
  bool used = false;
  /// Records only: some record holds a field read in the References pass.
  bool deferred = false;
  /// The JSON path of the value.
  std::string path() const;
};

/// Authored fields of one component (or record) by name, in name order; later layers (prefab
/// uses and overrides) replace earlier ones field by field. One block for all its fields.
class FieldMap {
 public:
  using Entry = std::pair<std::string_view, FieldSource>;
  void reserve(std::size_t n) { entries_.reserve(n); }
  void clear() { entries_.clear(); }
  /// Sets field `name` (a key of the document), replacing an earlier value.
  void set(std::string_view name, const FieldSource& s);
  FieldSource* find(std::string_view name);
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

/// A Describe visitor that writes authored JSON values into the fields a component lists.
/// The loader runs it twice per component: Values (plain values, curves, assets, records) while
/// objects are being built, then References (objects, nodes, components, event hooks) once
/// every object exists.
class FieldReader : public Describe {
 public:
  enum class Pass { Values, References };

  /// `owner` anchors relative paths; `what` names the component type (or record) in messages
  /// and outlives the reader.
  FieldReader(LoadContext& ctx, Pass pass, FieldMap& fields, GameObject& owner,
              std::string_view what);

  /// After describe() in the Values pass: fails on the first authored field nobody listed.
  /// `describeAgain` runs the same describe() on another visitor, to list the fields in the
  /// message.
  void checkAllUsed(const std::function<void(Describe&)>& describeAgain) const;
  /// Whether some authored field was left for the References pass.
  bool deferred() const { return deferred_; }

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
  FieldSource* take(std::string_view name, Pass wanted);

  LoadContext& ctx_;
  Pass pass_;
  FieldMap& fields_;
  GameObject& owner_;
  std::string_view what_;
  bool deferred_ = false;
};

}  // namespace eng::load
