/*
 * Fills the described fields of a component or record from a JSON object, one pass per reader. The
 * object's entries sit in a sorted FieldMap; each field call goes through take, which marks the
 * entry used and yields it only in the pass that handles that kind of field. Plain values and
 * assets are stored in the Values pass, object references and event bindings in the References
 * pass; lists of records recurse with a sub-reader. checkAllUsed must follow the describing calls,
 * as it reports entries none of them claimed. Code after a ctx.fail call counts on its not
 * returning.
 */
#include "engine/load/detail/FieldReader.h"

#include <algorithm>
#include <memory>

#include "engine/load/SceneLoader.h"
#include "engine/load/detail/LoadMessages.h"
#include "engine/load/detail/ObjectPaths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"

namespace eng::load {

namespace {
// Fills `m` (emptied first) with the fields of the JSON object `obj` at `path`.
void fieldsOf(const LoadContext& ctx, const Json& obj, const std::string& path,
              std::string_view what, FieldMap& m) {
  expectObject(ctx, obj, path, what);
  // The map may have served another object before, so its old entries must go together with their
  // used and deferred marks. The new entries point at `path` and at the JSON values, so both must
  // outlive the use of the map.
  m.clear();
  m.reserve(obj.size());
  for (auto it = obj.begin(); it != obj.end(); ++it)
    m.set(it.key(), FieldSource{&it.value(), &path, it.key()});
}

// A list of exactly kSceneMaxListItems items passes. Callers that size their storage from the list
// run this first, so an oversized list is refused before memory is set aside for it.
void checkListSize(const LoadContext& ctx, const Json& v, const std::string& path) {
  if (v.size() > kSceneMaxListItems)
    ctx.fail(path, "a list of " + std::to_string(v.size()) + " items is longer than the limit of " +
                       std::to_string(kSceneMaxListItems));
}

// Collects the bindable method names of a component, for messages.
class MethodLister : public DescribeAdapter {
 public:
  // The callback is dropped unused: listing the methods of a component must not run them.
  void methodEntry(std::string_view name, const std::function<void()>&) override {
    names.emplace_back(name);
  }
  std::vector<std::string> names;
};

// Collects the field names a component lists, for messages.
class FieldLister : public DescribeAdapter {
 public:
  // These overloads ignore the value they are given, so describing a live component into a lister
  // leaves its fields as they were.
  void field(std::string_view n, bool&) override { add(n); }
  void field(std::string_view n, int&) override { add(n); }
  void field(std::string_view n, float&) override { add(n); }
  void field(std::string_view n, std::string&) override { add(n); }
  void field(std::string_view n, Vec2&) override { add(n); }
  void field(std::string_view n, Vec3&) override { add(n); }
  void field(std::string_view n, Color&) override { add(n); }
  void field(std::string_view n, Curve&) override { add(n); }
  void field(std::string_view n, EventHook&) override { add(n); }
  void field(std::string_view n, std::vector<std::string>&) override { add(n); }
  void field(std::string_view n, std::vector<Vec3>&) override { add(n); }
  void enumField(std::string_view n, int&, std::span<const std::string_view>) override { add(n); }
  void refField(std::string_view n, const RefSlot&) override { add(n); }
  void refListField(std::string_view n, const RefListSlot&) override { add(n); }
  void assetField(std::string_view n, const AssetSlot&) override { add(n); }
  // Records the name of the list alone; the fields inside its records are not walked.
  void recordListField(std::string_view n, const RecordListSlot&) override { add(n); }
  using DescribeAdapter::field;
  std::vector<std::string> names;

 private:
  void add(std::string_view n) { names.emplace_back(n); }
};

// Words the list of known names in an unknown-asset message. A kind without a case of its own
// takes the last line: "font" would give "font assets".
std::string sectionOf(std::string_view kind) {
  if (kind == "sound") return "sounds";
  if (kind == "material") return "materials";
  if (kind == "image") return "images";
  return std::string(kind) + " assets";
}
}  // namespace

FieldReader::FieldReader(LoadContext& ctx, Pass pass, FieldMap& fields, GameObject& owner,
                         std::string_view what)
    : ctx_(ctx), pass_(pass), fields_(fields), owner_(owner), what_(what) {}

// Joined on demand from the parent's path and the key, so a value read without a message need not
// pay for the string. `base` must still point at a live string when this is called.
std::string FieldSource::path() const {
  return keyPath(*base, key);
}

// Keeps the entries sorted by name with no name twice, which find depends on. With "a" and "c"
// present, setting "b" inserts it at index 1; setting "a" again replaces its source, marks
// included.
void FieldMap::set(std::string_view name, const FieldSource& s) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const Entry& e, std::string_view n) { return e.first < n; });
  if (it != entries_.end() && it->first == name)
    it->second = s;
  else
    entries_.emplace(it, name, s);
}

// The pointer leads into the map's own storage, so marks written through it stay with the entry.
// Use it before the next set or clear, which can move or drop entries.
FieldSource* FieldMap::find(std::string_view name) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const Entry& e, std::string_view n) { return e.first < n; });
  return it != entries_.end() && it->first == name ? &it->second : nullptr;
}

// Null means the name is absent or belongs to the other pass; callers then leave the member alone,
// so it keeps its default.
FieldSource* FieldReader::take(std::string_view name, Pass wanted) {
  FieldSource* s = fields_.find(name);
  if (!s) return nullptr;
  // Marked before the pass is compared, so a reference field met in the Values pass already counts
  // as known and checkAllUsed does not reject it.
  s->used = true;
  // Tells the owner of this reader that a field present in the JSON still waits for the References
  // pass. An absent reference field returned above, so it causes no second walk.
  if (wanted == Pass::References && pass_ == Pass::Values) deferred_ = true;
  return pass_ == wanted ? s : nullptr;
}

// Describes the object again into a FieldLister only once an unclaimed entry turns up, so the list
// of valid names is built for the message alone.
void FieldReader::checkAllUsed(const std::function<void(Describe&)>& describeAgain) const {
  for (auto& [name, src] : fields_) {
    if (src.used) continue;
    FieldLister listed;
    // The description may look at the object it belongs to, so the lister gets the same self as
    // this reader.
    listed.setSelf(self());
    describeAgain(listed);
    ctx_.fail(src.path(), "unknown field " + inQuotes(name) + " for " + std::string(what_) +
                              " (its fields: " + joinNames(listed.names) + ")");
  }
}

void FieldReader::field(std::string_view name, bool& v) {
  // A real boolean is taken directly; anything else goes to readBool, and only then is the path
  // string built.
  if (auto* s = take(name, Pass::Values))
    v = s->value->is_boolean() ? s->value->get<bool>() : readBool(ctx_, *s->value, s->path());
}

void FieldReader::field(std::string_view name, int& v) {
  if (auto* s = take(name, Pass::Values)) v = readInt(ctx_, *s->value, s->path());
}

void FieldReader::field(std::string_view name, float& v) {
  if (auto* s = take(name, Pass::Values)) {
    // The quick conversion needs no path. Only when it yields nothing does readFloat take over,
    // with the path for its message.
    const std::optional<float> f = floatValue(*s->value);
    v = f ? *f : readFloat(ctx_, *s->value, s->path());
  }
}

void FieldReader::field(std::string_view name, std::string& v) {
  if (auto* s = take(name, Pass::Values)) v = readString(ctx_, *s->value, s->path());
}

void FieldReader::field(std::string_view name, Vec2& v) {
  if (auto* s = take(name, Pass::Values)) v = readVec2(ctx_, *s->value, s->path());
}

void FieldReader::field(std::string_view name, Vec3& v) {
  if (auto* s = take(name, Pass::Values)) {
    const std::optional<Vec3> plain = vec3Value(*s->value);
    v = plain ? *plain : readVec3(ctx_, *s->value, s->path());
  }
}

void FieldReader::field(std::string_view name, Color& v) {
  if (auto* s = take(name, Pass::Values)) {
    const std::optional<Color> plain = colorValue(*s->value);
    v = plain ? *plain : readColor(ctx_, *s->value, s->path());
  }
}

void FieldReader::field(std::string_view name, Curve& v) {
  if (auto* s = take(name, Pass::Values)) v = readCurve(ctx_, *s->value, s->path(), true);
}

void FieldReader::field(std::string_view name, std::vector<std::string>& v) {
  const FieldSource* s = take(name, Pass::Values);
  if (!s) return;
  const Json& a = expectArray(ctx_, *s->value, s->path(), "a list of strings");
  checkListSize(ctx_, a, s->path());
  // Gathered aside and moved in at the end, so `v` is replaced only after every item has been
  // read. An empty JSON list leaves `v` empty, while an absent field leaves it unchanged.
  std::vector<std::string> out;
  out.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    out.push_back(readString(ctx_, a[i], indexPath(s->path(), i)));
  v = std::move(out);
}

void FieldReader::field(std::string_view name, std::vector<Vec3>& v) {
  const FieldSource* s = take(name, Pass::Values);
  if (!s) return;
  const Json& a = expectArray(ctx_, *s->value, s->path(), "a list of [x, y, z] points");
  checkListSize(ctx_, a, s->path());
  std::vector<Vec3> out;
  out.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    out.push_back(readVec3(ctx_, a[i], indexPath(s->path(), i)));
  v = std::move(out);
}

// Stores the position of the matching name, so the order of `names` must agree with the numbers
// the member uses: with {"Off", "On"}, the text "On" stores 1. The match is exact, including case.
void FieldReader::enumField(std::string_view name, int& v,
                            std::span<const std::string_view> names) {
  const FieldSource* s = take(name, Pass::Values);
  if (!s) return;
  if (s->value->is_string()) {
    const std::string& text = s->value->get_ref<const std::string&>();
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == text) {
        v = static_cast<int>(i);
        return;
      }
  }
  // Reached only when nothing matched, so the list of choices is put together just for the
  // message.
  std::string list = "{";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) list += ", ";
    list += names[i];
  }
  list += "}";
  if (!s->value->is_string())
    ctx_.fail(s->path(), "expected one of " + list + ", got " + describeJson(*s->value));
  ctx_.fail(s->path(), "unknown value " + inQuotes(s->value->get_ref<const std::string&>()) +
                           ": expected one of " + list);
}

namespace {
// Checks that `target` carries exactly one component of the wanted type.
void checkTarget(const LoadContext& ctx, RefKind kind, std::type_index type,
                 int (*countOn)(GameObject&), GameObject& target, std::string_view ref,
                 const std::string& path) {
  // Other kinds of reference name the object itself, so there is no component to count.
  if (kind != RefKind::Component) return;
  const int n = countOn(target);
  if (n == 0)
    ctx.fail(path, "reference " + inQuotes(ref) + ": object " + target.path() +
                       " has no component of type " + typeLabel(type));
  // A path names an object, not one of its components, so with two of the wanted type nothing
  // tells which one is meant.
  if (n > 1)
    ctx.fail(path, "ambiguous reference " + inQuotes(ref) + ": object " + target.path() + " has " +
                       std::to_string(n) + " components of type " + typeLabel(type));
}
}  // namespace

void FieldReader::refField(std::string_view name, const RefSlot& slot) {
  const FieldSource* s = take(name, Pass::References);
  // An explicit null is accepted and leaves the slot as it is, the same as leaving the field out.
  if (!s || s->value->is_null()) return;
  if (!s->value->is_string())
    ctx_.fail(s->path(), "expected a path to an object (a string such as \"/A/B\"), got " +
                             describeJson(*s->value));
  const std::string& ref = s->value->get_ref<const std::string&>();
  GameObject& target = resolveObject(ctx_, owner_, ref, s->path());
  checkTarget(ctx_, slot.kind, slot.type, slot.countOn, target, ref, s->path());
  // For references that are not to a component, checkTarget has returned early, so this result is
  // the only test of whether the target fits.
  if (!slot.assign(slot.slot, target))
    ctx_.fail(s->path(), "reference " + inQuotes(ref) + ": object " + target.path() +
                             " has no component of type " + typeLabel(slot.type));
}

void FieldReader::refListField(std::string_view name, const RefListSlot& slot) {
  const FieldSource* s = take(name, Pass::References);
  if (!s || s->value->is_null()) return;
  const Json& v = *s->value;
  // Brings both accepted forms to one shape, each item with the path to report: a lone string
  // keeps the field's own path, array items get an indexed one.
  std::vector<std::pair<const Json*, std::string>> items;
  if (v.is_string()) {
    items.emplace_back(&v, s->path());
  } else if (v.is_array()) {
    checkListSize(ctx_, v, s->path());
    for (std::size_t i = 0; i < v.size(); ++i) items.emplace_back(&v[i], indexPath(s->path(), i));
  } else {
    ctx_.fail(s->path(),
              "expected a list of paths (or a single \"Path/*\"), got " + describeJson(v));
  }
  // Cleared only after the shape was accepted. From here the JSON replaces the whole list, so an
  // empty array empties it, while null returned earlier and kept it.
  slot.clear(slot.list);
  for (auto& [item, path] : items) {
    if (!item->is_string())
      ctx_.fail(path, "expected a path to an object (a string), got " + describeJson(*item));
    const std::string& ref = item->get_ref<const std::string&>();
    // One item can resolve to several objects: two items, the second matching five objects, make
    // six entries.
    for (GameObject* target : resolveObjects(ctx_, owner_, ref, path)) {
      checkTarget(ctx_, slot.kind, slot.type, slot.countOn, *target, ref, path);
      if (!slot.push(slot.list, *target))
        ctx_.fail(path, "reference " + inQuotes(ref) + ": object " + target->path() +
                            " has no component of type " + typeLabel(slot.type));
      // The check on the JSON array counts written items only, so the resolved total is tested
      // after each push. Exactly kSceneMaxListItems references still pass.
      if (slot.size(slot.list) > kSceneMaxListItems)
        ctx_.fail(path,
                  "the list holds more than " + std::to_string(kSceneMaxListItems) + " references");
    }
  }
}

void FieldReader::field(std::string_view name, EventHook& hook) {
  const FieldSource* s = take(name, Pass::References);
  if (!s || s->value->is_null()) return;
  const Json& list = expectArray(ctx_, *s->value, s->path(),
                                 "a list of bindings {\"target\", \"component\", \"method\"}");
  checkListSize(ctx_, list, s->path());
  // The bindings in the JSON replace those already on the hook; they are not added to them.
  hook.clear();
  auto& registry = ComponentRegistry::instance();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string bp = indexPath(s->path(), i);
    const Json& b = expectObject(
        ctx_, list[i], bp, "a binding {\"target\": path, \"component\": type, \"method\": name}");
    checkKeys(ctx_, b, bp, "a binding", {"target", "component", "method"});
    // Must precede the lookups below: operator[] on a const JSON object requires the key to exist.
    for (const char* key : {"target", "component", "method"})
      if (!b.contains(key))
        ctx_.fail(bp, std::string("the binding lacks \"") + key +
                          "\" (a binding is {\"target\": path, \"component\": type, \"method\": "
                          "name})");
    const std::string targetRef = readString(ctx_, b["target"], keyPath(bp, "target"));
    const std::string type = readString(ctx_, b["component"], keyPath(bp, "component"));
    const std::string method = readString(ctx_, b["method"], keyPath(bp, "method"));
    GameObject& target = resolveObject(ctx_, owner_, targetRef, keyPath(bp, "target"));
    // Tested before the target's components are searched, so a misspelled type is answered with
    // the known types instead of a claim that the object lacks it.
    if (!registry.has(type))
      ctx_.fail(keyPath(bp, "component"), "unknown component type " + inQuotes(type) +
                                              " (known types: " + joinNames(registry.names()) +
                                              ")");
    Component* comp = nullptr;
    int count = 0;
    // Goes on past the first match, because the count is needed to refuse an ambiguous binding;
    // `comp` stays at the first one.
    for (auto& c : target.components())
      if (type == registry.nameOf(*c)) {
        if (!comp) comp = c.get();
        ++count;
      }
    if (count == 0)
      ctx_.fail(keyPath(bp, "component"),
                "binding target " + target.path() + " has no component of type " + inQuotes(type));
    if (count > 1)
      ctx_.fail(keyPath(bp, "component"), "ambiguous binding: " + target.path() + " has " +
                                              std::to_string(count) + " components of type " +
                                              inQuotes(type));
    std::function<void()> call = findMethod(*comp, method);
    // An empty function means the component has no such method. It is refused at load, as calling
    // an empty std::function would throw when the hook fires.
    if (!call) {
      MethodLister lister;
      lister.setSelf(comp);
      comp->describe(lister);
      ctx_.fail(keyPath(bp, "method"), "component type " + type + " has no bindable method " +
                                           inQuotes(method) +
                                           " (its methods: " + joinNames(lister.names) + ")");
    }
    // The target may be destroyed before the hook fires: check it is still alive each time.
    Weak<Component> alive = target.weak(comp);
    // The text beside the callback is fixed here, in the form "/A/B:Type.method", so a later
    // change of the target's path does not show in it.
    hook.add(
        [alive, call = std::move(call)] {
          if (alive.get()) call();
        },
        target.path() + ":" + type + "." + method);
  }
}

// Runs in the Values pass, so the scene's assets must be registered under their names before that
// pass begins.
void FieldReader::assetField(std::string_view name, const AssetSlot& slot) {
  const FieldSource* s = take(name, Pass::Values);
  if (!s || s->value->is_null()) return;
  const std::string kind = slot.kind;
  // `path` makes the value's JSON path, for a message only.
  auto assign = [&](const Json& v, const auto& path) {
    if (!v.is_string())
      ctx_.fail(path(), "expected the name of a " + kind + " (a string), got " + describeJson(v));
    const std::string& n = v.get_ref<const std::string&>();
    Asset* a = ctx_.scene.assets().findRaw(kind, n);
    if (!a) {
      // A kind with no recorded names is looked up without inserting it and shown with an empty
      // list.
      auto it = ctx_.assetNames.find(kind);
      ctx_.fail(path(), "unknown " + kind + " " + inQuotes(n) + " (" + sectionOf(kind) + ": " +
                            joinNames(it == ctx_.assetNames.end() ? std::vector<std::string>{}
                                                                  : it->second) +
                            ")");
    }
    if (!slot.assign(slot.slot, a))
      ctx_.fail(path(), "the " + kind + " " + inQuotes(n) + " is not of the kind this field takes");
  };
  // A single asset and a list share the same lambda. For a list the slot is cleared once, then
  // slot.assign is called for each item in JSON order.
  if (!slot.list) {
    assign(*s->value, [s] { return s->path(); });
    return;
  }
  const std::string path = s->path();
  const Json& a = expectArray(ctx_, *s->value, path, "a list of " + kind + " names");
  checkListSize(ctx_, a, path);
  slot.clear(slot.slot);
  for (std::size_t i = 0; i < a.size(); ++i)
    assign(a[i], [&path, i] { return indexPath(path, i); });
}

void FieldReader::recordListField(std::string_view name, const RecordListSlot& slot) {
  // Records carry values and references alike: both passes walk them, the References pass only
  // where the Values pass found a record with a field left for it.
  FieldSource* s = take(name, pass_);
  if (!s) return;
  if (pass_ == Pass::References && !s->deferred) return;
  const std::string what = "a record of " + inQuotes(name) + " in " + std::string(what_);
  const std::string path = s->path();
  const Json& a = expectArray(ctx_, *s->value, path, "a list of records {...}");
  checkListSize(ctx_, a, path);
  // Sized in the Values pass only: three JSON records give three elements, filled at indexes 0 to
  // 2. The References pass works on those same elements, keeping the values already stored.
  if (pass_ == Pass::Values) slot.resize(slot.list, a.size());
  if (slot.size(slot.list) != a.size()) return;  // described differently the second time
  FieldMap m;                                    // one block for every record's fields
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string rp = indexPath(path, i);
    // The entries of `m` point at `rp`, which lives for one round of the loop, so the map has to
    // be refilled before each record is described.
    fieldsOf(ctx_, a[i], rp, "a record {\"field\": value, ...}", m);
    // The sub-reader keeps the same owner, so paths inside a record resolve from the same object
    // as the component's own.
    FieldReader sub(ctx_, pass_, m, owner_, what);
    sub.setSelf(self());
    slot.describeAt(slot.list, i, sub);
    if (pass_ == Pass::Values) {
      // Once is enough: the Values pass marks reference fields as used too, so a name still
      // unclaimed here is unknown in either pass.
      sub.checkAllUsed([&](Describe& d) { slot.describeAt(slot.list, i, d); });
      // One record with a waiting reference marks the whole list. The mark sits on the list's
      // entry in fields_, so a later reader sees it only through that same map.
      if (sub.deferred()) s->deferred = true;
    }
  }
}

}  // namespace eng::load
