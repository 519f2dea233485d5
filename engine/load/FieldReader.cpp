#include "engine/load/detail/FieldReader.h"

#include <cxxabi.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/load/SceneLoader.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"

namespace eng::load {

void LoadContext::fail(const std::string& path, const std::string& reason) const {
  throw LoadFailure{path, reason + note};
}

// ---------------------------------------------------------------------------------------------
// Message helpers

std::string inQuotes(std::string_view s) {
  constexpr std::size_t kMaxShown = 60;
  std::string out = "\"";
  out.append(s.substr(0, kMaxShown));
  if (s.size() > kMaxShown) out += "...";
  out += '"';
  return out;
}

std::string describeJson(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "the number " + v.dump();
    case Json::value_t::string:
      return "the string " + inQuotes(v.get_ref<const std::string&>());
    case Json::value_t::array: {
      const std::size_t n = v.size();
      if (n == 0) return "an empty list";
      return "a list of " + std::to_string(n) + (n == 1 ? " item" : " items");
    }
    case Json::value_t::object:
      return "an object";
    default:
      return "an unexpected value";
  }
}

std::string joinNames(const std::vector<std::string>& names) {
  constexpr std::size_t kMaxListed = 12;
  if (names.empty()) return "none";
  std::string out;
  for (std::size_t i = 0; i < names.size() && i < kMaxListed; ++i) {
    if (i) out += ", ";
    out += names[i].size() > 40 ? names[i].substr(0, 40) + "..." : names[i];
  }
  if (names.size() > kMaxListed) out += ", ...";
  return out;
}

namespace {
bool plainKey(std::string_view k) {
  if (k.empty() || k.size() > 60) return false;
  for (char c : k)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}
}  // namespace

std::string keyPath(const std::string& path, std::string_view key) {
  if (plainKey(key)) return path + "." + std::string(key);
  return path + "[" + inQuotes(key) + "]";
}

std::string indexPath(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

std::string typeLabel(std::type_index t) {
  const char* n = ComponentRegistry::instance().nameOf(t);
  if (std::string_view(n) != "?") return n;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> dem(
      abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && dem ? std::string(dem.get()) : std::string(t.name());
}

// ---------------------------------------------------------------------------------------------
// Value readers

const Json& expectObject(const LoadContext& ctx, const Json& v, const std::string& path,
                         std::string_view what) {
  if (!v.is_object())
    ctx.fail(path, "expected " + std::string(what) + " (an object {...}), got " + describeJson(v));
  return v;
}

const Json& expectArray(const LoadContext& ctx, const Json& v, const std::string& path,
                        std::string_view what) {
  if (!v.is_array())
    ctx.fail(path, "expected " + std::string(what) + " (a list [...]), got " + describeJson(v));
  return v;
}

void checkKeys(const LoadContext& ctx, const Json& obj, const std::string& path,
               std::string_view what, const std::vector<std::string_view>& allowed) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed)
      if (it.key() == a) known = true;
    if (known) continue;
    std::vector<std::string> names(allowed.begin(), allowed.end());
    ctx.fail(keyPath(path, it.key()), "unknown key " + inQuotes(it.key()) + " in " +
                                          std::string(what) + " (allowed: " + joinNames(names) +
                                          ")");
  }
}

bool readBool(const LoadContext& ctx, const Json& v, const std::string& path) {
  if (!v.is_boolean()) ctx.fail(path, "expected true or false, got " + describeJson(v));
  return v.get<bool>();
}

int readInt(const LoadContext& ctx, const Json& v, const std::string& path) {
  const std::string range = " is out of range for an integer (-2147483648..2147483647)";
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT_MAX)) ctx.fail(path, "the number " + v.dump() + range);
    return static_cast<int>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < INT_MIN || i > INT_MAX) ctx.fail(path, "the number " + v.dump() + range);
    return static_cast<int>(i);
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::floor(d))
      ctx.fail(path, "expected a whole number, got " + describeJson(v));
    if (d < static_cast<double>(INT_MIN) || d > static_cast<double>(INT_MAX))
      ctx.fail(path, "the number " + v.dump() + range);
    return static_cast<int>(d);
  }
  ctx.fail(path, "expected a whole number, got " + describeJson(v));
}

float readFloat(const LoadContext& ctx, const Json& v, const std::string& path) {
  if (!v.is_number()) ctx.fail(path, "expected a number, got " + describeJson(v));
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX))
    ctx.fail(path, "the number " + v.dump() + " is out of range for a float");
  return static_cast<float>(d);
}

std::string readString(const LoadContext& ctx, const Json& v, const std::string& path) {
  if (!v.is_string()) ctx.fail(path, "expected a string, got " + describeJson(v));
  return v.get<std::string>();
}

namespace {
template <int N>
glm::vec<N, float> readVector(const LoadContext& ctx, const Json& v, const std::string& path) {
  static const char* const kShapes[] = {"", "", "an [x, y] list", "an [x, y, z] list"};
  if (!v.is_array() || v.size() != static_cast<std::size_t>(N))
    ctx.fail(path, std::string("expected ") + kShapes[N] + " of numbers, got " + describeJson(v));
  glm::vec<N, float> out;
  for (int i = 0; i < N; ++i)
    out[i] = readFloat(ctx, v[static_cast<std::size_t>(i)],
                       indexPath(path, static_cast<std::size_t>(i)));
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Vec2 readVec2(const LoadContext& ctx, const Json& v, const std::string& path) {
  return readVector<2>(ctx, v, path);
}

Vec3 readVec3(const LoadContext& ctx, const Json& v, const std::string& path) {
  return readVector<3>(ctx, v, path);
}

Color readColor(const LoadContext& ctx, const Json& v, const std::string& path) {
  const char* expected =
      "expected a colour: [r, g, b], [r, g, b, a], \"#rrggbb\" or \"#rrggbbaa\", got ";
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    Color c(1.f);
    for (std::size_t i = 0; i < v.size(); ++i)
      c[static_cast<int>(i)] = readFloat(ctx, v[i], indexPath(path, i));
    return c;
  }
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      Color c(1.f);
      bool ok = true;
      for (std::size_t i = 1, k = 0; i + 1 < s.size(); i += 2, ++k) {
        const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
          ok = false;
        else
          c[static_cast<int>(k)] = static_cast<float>(hi * 16 + lo) / 255.f;
      }
      if (ok) return c;
    }
  }
  ctx.fail(path, expected + describeJson(v));
}

Curve readCurve(const LoadContext& ctx, const Json& v, const std::string& path, bool allowNames) {
  if (allowNames && v.is_string()) {
    const std::string& name = v.get_ref<const std::string&>();
    if (auto it = ctx.curves.find(name); it != ctx.curves.end()) return it->second;
    if (name == "linear") return Curve::linear();
    if (name == "easeIn") return Curve::easeIn();
    if (name == "easeOut") return Curve::easeOut();
    if (name == "easeInOut") return Curve::easeInOut();
    std::vector<std::string> known;
    for (auto& [n, c] : ctx.curves) known.push_back(n);
    ctx.fail(path, "unknown curve " + inQuotes(name) + " (curves of this file: " +
                       joinNames(known) + "; built in: linear, easeIn, easeOut, easeInOut)");
  }
  if (!v.is_object())
    ctx.fail(path, std::string("expected a curve: {\"keys\": [[time, value, inTangent, "
                               "outTangent], ...]}") +
                       (allowNames ? " or a curve name" : "") + ", got " + describeJson(v));
  checkKeys(ctx, v, path, "a curve", {"keys"});
  if (!v.contains("keys")) ctx.fail(path, "a curve needs \"keys\": [[time, value], ...]");
  const std::string keysPath = keyPath(path, "keys");
  const Json& keys = expectArray(ctx, v["keys"], keysPath, "the curve's keys");
  if (keys.empty()) ctx.fail(keysPath, "a curve needs at least one key");
  std::vector<CurveKey> out;
  out.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Json& k = keys[i];
    const std::string kp = indexPath(keysPath, i);
    if (!k.is_array() || (k.size() != 2 && k.size() != 4))
      ctx.fail(kp,
               "malformed curve key: expected [time, value] or [time, value, inTangent, "
               "outTangent], got " +
                   describeJson(k));
    CurveKey key;
    key.time = readFloat(ctx, k[0], indexPath(kp, 0));
    key.value = readFloat(ctx, k[1], indexPath(kp, 1));
    if (k.size() == 4) {
      key.inTangent = readFloat(ctx, k[2], indexPath(kp, 2));
      key.outTangent = readFloat(ctx, k[3], indexPath(kp, 3));
    }
    if (!out.empty() && !(out.back().time < key.time))
      ctx.fail(indexPath(kp, 0), "curve key times must increase strictly: key " +
                                     std::to_string(i) + " at time " + k[0].dump() +
                                     " follows time " + keys[i - 1][0].dump());
    out.push_back(key);
  }
  Curve c(std::move(out));
  if (!c.valid()) ctx.fail(keysPath, "the curve's keys are not valid");
  return c;
}

// ---------------------------------------------------------------------------------------------
// Paths between objects

namespace {
std::string placeName(const GameObject* at) {
  return at ? at->path() : std::string("the scene roots");
}

struct PathWalk {
  const LoadContext& ctx;
  const std::string& path;
  std::string_view ref;
  bool allowStar;

  [[noreturn]] void bad(const std::string& why) const {
    ctx.fail(path, "bad reference " + inQuotes(ref) + ": " + why);
  }

  // Walks `ref`; nullptr as the result means "the scene roots" (only as a "*" parent).
  std::vector<GameObject*> run(GameObject& owner) const {
    if (ref.empty())
      ctx.fail(path, "empty reference: expected a path such as \"/A/B\" or \"../B\"");
    std::string_view rest = ref;
    GameObject* cur = &owner;
    if (rest.front() == '/') {
      cur = nullptr;
      rest.remove_prefix(1);
      if (rest.empty()) bad("\"/\" alone names no object");
    }
    while (true) {
      const std::size_t slash = rest.find('/');
      const std::string_view seg = rest.substr(0, slash);
      const bool last = slash == std::string_view::npos;
      if (seg.empty()) bad("empty name between slashes");
      if (seg == ".") {
        // stays
      } else if (seg == "..") {
        if (!cur) bad("\"..\" goes above the scene roots");
        Transform* p = cur->transform().parent();
        cur = p ? &p->gameObject() : nullptr;
      } else if (seg == "*") {
        if (!allowStar) bad("\"*\" (all children) is allowed only in a list of references");
        if (!last) bad("\"*\" must be the last part of the path");
        std::vector<GameObject*> all;
        if (cur) {
          for (Transform* t : cur->transform().children()) all.push_back(&t->gameObject());
        } else {
          for (GameObject* r : ctx.scene.roots()) all.push_back(r);
        }
        return all;
      } else {
        GameObject* found = nullptr;
        int count = 0;
        auto consider = [&](GameObject* o) {
          if (o->name() == seg) {
            if (!found) found = o;
            ++count;
          }
        };
        if (cur) {
          for (Transform* t : cur->transform().children()) consider(&t->gameObject());
        } else {
          for (GameObject* r : ctx.scene.roots()) consider(r);
        }
        if (count == 0)
          ctx.fail(path, "dangling reference " + inQuotes(ref) + ": no object named " +
                             inQuotes(seg) + " under " + placeName(cur));
        if (count > 1)
          ctx.fail(path, "ambiguous reference " + inQuotes(ref) + ": " + std::to_string(count) +
                             " objects named " + inQuotes(seg) + " under " + placeName(cur));
        cur = found;
      }
      if (last) break;
      rest.remove_prefix(slash + 1);
    }
    if (!cur) bad("the path names the scene roots, not an object");
    return {cur};
  }
};
}  // namespace

GameObject& resolveObject(const LoadContext& ctx, GameObject& owner, std::string_view ref,
                          const std::string& path) {
  return *PathWalk{ctx, path, ref, false}.run(owner).front();
}

std::vector<GameObject*> resolveObjects(const LoadContext& ctx, GameObject& owner,
                                        std::string_view ref, const std::string& path) {
  return PathWalk{ctx, path, ref, true}.run(owner);
}

// ---------------------------------------------------------------------------------------------
// FieldReader

namespace {
FieldMap fieldsOf(const LoadContext& ctx, const Json& obj, const std::string& path,
                  std::string_view what) {
  expectObject(ctx, obj, path, what);
  FieldMap m;
  for (auto it = obj.begin(); it != obj.end(); ++it)
    m.emplace(it.key(), FieldSource{&it.value(), keyPath(path, it.key()), false});
  return m;
}

void checkListSize(const LoadContext& ctx, const Json& v, const std::string& path) {
  if (v.size() > kSceneMaxListItems)
    ctx.fail(path, "a list of " + std::to_string(v.size()) + " items is longer than the limit of " +
                       std::to_string(kSceneMaxListItems));
}

// Collects the bindable method names of a component, for messages.
class MethodLister : public DescribeAdapter {
 public:
  void methodEntry(std::string_view name, const std::function<void()>&) override {
    names.emplace_back(name);
  }
  std::vector<std::string> names;
};

std::string sectionOf(std::string_view kind) {
  if (kind == "sound") return "sounds";
  if (kind == "material") return "materials";
  if (kind == "image") return "images";
  return std::string(kind) + " assets";
}
}  // namespace

FieldReader::FieldReader(LoadContext& ctx, Pass pass, FieldMap& fields, GameObject& owner,
                         std::string what)
    : ctx_(ctx), pass_(pass), fields_(fields), owner_(owner), what_(std::move(what)) {}

const FieldSource* FieldReader::take(std::string_view name, Pass wanted) {
  listed_.emplace_back(name);
  auto it = fields_.find(name);
  if (it == fields_.end()) return nullptr;
  it->second.used = true;
  return pass_ == wanted ? &it->second : nullptr;
}

void FieldReader::checkAllUsed() const {
  for (auto& [name, src] : fields_) {
    if (src.used) continue;
    ctx_.fail(src.path, "unknown field " + inQuotes(name) + " for " + what_ +
                            " (its fields: " + joinNames(listed_) + ")");
  }
}

void FieldReader::field(std::string_view name, bool& v) {
  if (auto* s = take(name, Pass::Values)) v = readBool(ctx_, *s->value, s->path);
}

void FieldReader::field(std::string_view name, int& v) {
  if (auto* s = take(name, Pass::Values)) v = readInt(ctx_, *s->value, s->path);
}

void FieldReader::field(std::string_view name, float& v) {
  if (auto* s = take(name, Pass::Values)) v = readFloat(ctx_, *s->value, s->path);
}

void FieldReader::field(std::string_view name, std::string& v) {
  if (auto* s = take(name, Pass::Values)) v = readString(ctx_, *s->value, s->path);
}

void FieldReader::field(std::string_view name, Vec2& v) {
  if (auto* s = take(name, Pass::Values)) v = readVec2(ctx_, *s->value, s->path);
}

void FieldReader::field(std::string_view name, Vec3& v) {
  if (auto* s = take(name, Pass::Values)) v = readVec3(ctx_, *s->value, s->path);
}

void FieldReader::field(std::string_view name, Color& v) {
  if (auto* s = take(name, Pass::Values)) v = readColor(ctx_, *s->value, s->path);
}

void FieldReader::field(std::string_view name, Curve& v) {
  if (auto* s = take(name, Pass::Values)) v = readCurve(ctx_, *s->value, s->path, true);
}

void FieldReader::field(std::string_view name, std::vector<std::string>& v) {
  const FieldSource* s = take(name, Pass::Values);
  if (!s) return;
  const Json& a = expectArray(ctx_, *s->value, s->path, "a list of strings");
  checkListSize(ctx_, a, s->path);
  std::vector<std::string> out;
  out.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    out.push_back(readString(ctx_, a[i], indexPath(s->path, i)));
  v = std::move(out);
}

void FieldReader::field(std::string_view name, std::vector<Vec3>& v) {
  const FieldSource* s = take(name, Pass::Values);
  if (!s) return;
  const Json& a = expectArray(ctx_, *s->value, s->path, "a list of [x, y, z] points");
  checkListSize(ctx_, a, s->path);
  std::vector<Vec3> out;
  out.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    out.push_back(readVec3(ctx_, a[i], indexPath(s->path, i)));
  v = std::move(out);
}

void FieldReader::enumField(std::string_view name, int& v,
                            std::span<const std::string_view> names) {
  const FieldSource* s = take(name, Pass::Values);
  if (!s) return;
  std::string list = "{";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) list += ", ";
    list += names[i];
  }
  list += "}";
  if (!s->value->is_string())
    ctx_.fail(s->path, "expected one of " + list + ", got " + describeJson(*s->value));
  const std::string& text = s->value->get_ref<const std::string&>();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == text) {
      v = static_cast<int>(i);
      return;
    }
  ctx_.fail(s->path, "unknown value " + inQuotes(text) + ": expected one of " + list);
}

namespace {
// Checks that `target` carries exactly one component of the wanted type.
void checkTarget(const LoadContext& ctx, RefKind kind, std::type_index type,
                 int (*countOn)(GameObject&), GameObject& target, std::string_view ref,
                 const std::string& path) {
  if (kind != RefKind::Component) return;
  const int n = countOn(target);
  if (n == 0)
    ctx.fail(path, "reference " + inQuotes(ref) + ": object " + target.path() +
                       " has no component of type " + typeLabel(type));
  if (n > 1)
    ctx.fail(path, "ambiguous reference " + inQuotes(ref) + ": object " + target.path() + " has " +
                       std::to_string(n) + " components of type " + typeLabel(type));
}
}  // namespace

void FieldReader::refField(std::string_view name, const RefSlot& slot) {
  const FieldSource* s = take(name, Pass::References);
  if (!s || s->value->is_null()) return;
  if (!s->value->is_string())
    ctx_.fail(s->path, "expected a path to an object (a string such as \"/A/B\"), got " +
                           describeJson(*s->value));
  const std::string& ref = s->value->get_ref<const std::string&>();
  GameObject& target = resolveObject(ctx_, owner_, ref, s->path);
  checkTarget(ctx_, slot.kind, slot.type, slot.countOn, target, ref, s->path);
  if (!slot.assign(slot.slot, target))
    ctx_.fail(s->path, "reference " + inQuotes(ref) + ": object " + target.path() +
                           " has no component of type " + typeLabel(slot.type));
}

void FieldReader::refListField(std::string_view name, const RefListSlot& slot) {
  const FieldSource* s = take(name, Pass::References);
  if (!s || s->value->is_null()) return;
  const Json& v = *s->value;
  std::vector<std::pair<const Json*, std::string>> items;
  if (v.is_string()) {
    items.emplace_back(&v, s->path);
  } else if (v.is_array()) {
    checkListSize(ctx_, v, s->path);
    for (std::size_t i = 0; i < v.size(); ++i) items.emplace_back(&v[i], indexPath(s->path, i));
  } else {
    ctx_.fail(s->path, "expected a list of paths (or a single \"Path/*\"), got " + describeJson(v));
  }
  slot.clear(slot.list);
  for (auto& [item, path] : items) {
    if (!item->is_string())
      ctx_.fail(path, "expected a path to an object (a string), got " + describeJson(*item));
    const std::string& ref = item->get_ref<const std::string&>();
    for (GameObject* target : resolveObjects(ctx_, owner_, ref, path)) {
      checkTarget(ctx_, slot.kind, slot.type, slot.countOn, *target, ref, path);
      if (!slot.push(slot.list, *target))
        ctx_.fail(path, "reference " + inQuotes(ref) + ": object " + target->path() +
                            " has no component of type " + typeLabel(slot.type));
      if (slot.size(slot.list) > kSceneMaxListItems)
        ctx_.fail(path,
                  "the list holds more than " + std::to_string(kSceneMaxListItems) + " references");
    }
  }
}

void FieldReader::field(std::string_view name, EventHook& hook) {
  const FieldSource* s = take(name, Pass::References);
  if (!s || s->value->is_null()) return;
  const Json& list = expectArray(ctx_, *s->value, s->path,
                                 "a list of bindings {\"target\", \"component\", \"method\"}");
  checkListSize(ctx_, list, s->path);
  hook.clear();
  auto& registry = ComponentRegistry::instance();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string bp = indexPath(s->path, i);
    const Json& b = expectObject(
        ctx_, list[i], bp, "a binding {\"target\": path, \"component\": type, \"method\": name}");
    checkKeys(ctx_, b, bp, "a binding", {"target", "component", "method"});
    for (const char* key : {"target", "component", "method"})
      if (!b.contains(key))
        ctx_.fail(bp, std::string("the binding lacks \"") + key +
                          "\" (a binding is {\"target\": path, \"component\": type, \"method\": "
                          "name})");
    const std::string targetRef = readString(ctx_, b["target"], keyPath(bp, "target"));
    const std::string type = readString(ctx_, b["component"], keyPath(bp, "component"));
    const std::string method = readString(ctx_, b["method"], keyPath(bp, "method"));
    GameObject& target = resolveObject(ctx_, owner_, targetRef, keyPath(bp, "target"));
    if (!registry.has(type))
      ctx_.fail(keyPath(bp, "component"), "unknown component type " + inQuotes(type) +
                                              " (known types: " + joinNames(registry.names()) +
                                              ")");
    Component* comp = nullptr;
    int count = 0;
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
    hook.add(
        [alive, call = std::move(call)] {
          if (alive.get()) call();
        },
        target.path() + ":" + type + "." + method);
  }
}

void FieldReader::assetField(std::string_view name, const AssetSlot& slot) {
  const FieldSource* s = take(name, Pass::Values);
  if (!s || s->value->is_null()) return;
  const std::string kind = slot.kind;
  auto assign = [&](const Json& v, const std::string& path) {
    if (!v.is_string())
      ctx_.fail(path, "expected the name of a " + kind + " (a string), got " + describeJson(v));
    const std::string& n = v.get_ref<const std::string&>();
    Asset* a = ctx_.scene.assets().findRaw(kind, n);
    if (!a) {
      auto it = ctx_.assetNames.find(kind);
      ctx_.fail(path, "unknown " + kind + " " + inQuotes(n) + " (" + sectionOf(kind) + ": " +
                          joinNames(it == ctx_.assetNames.end() ? std::vector<std::string>{}
                                                                : it->second) +
                          ")");
    }
    if (!slot.assign(slot.slot, a))
      ctx_.fail(path, "the " + kind + " " + inQuotes(n) + " is not of the kind this field takes");
  };
  if (!slot.list) {
    assign(*s->value, s->path);
    return;
  }
  const Json& a = expectArray(ctx_, *s->value, s->path, "a list of " + kind + " names");
  checkListSize(ctx_, a, s->path);
  slot.clear(slot.slot);
  for (std::size_t i = 0; i < a.size(); ++i) assign(a[i], indexPath(s->path, i));
}

void FieldReader::recordListField(std::string_view name, const RecordListSlot& slot) {
  // Records carry values and references alike: both passes walk them.
  const FieldSource* s = take(name, pass_);
  if (!s) return;
  const std::string what = "a record of " + inQuotes(name) + " in " + what_;
  const Json& a = expectArray(ctx_, *s->value, s->path, "a list of records {...}");
  checkListSize(ctx_, a, s->path);
  if (pass_ == Pass::Values) slot.resize(slot.list, a.size());
  if (slot.size(slot.list) != a.size()) return;  // described differently the second time
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string rp = indexPath(s->path, i);
    FieldMap m = fieldsOf(ctx_, a[i], rp, "a record {\"field\": value, ...}");
    FieldReader sub(ctx_, pass_, m, owner_, what);
    sub.setSelf(self());
    slot.describeAt(slot.list, i, sub);
    if (pass_ == Pass::Values) sub.checkAllUsed();
  }
}

}  // namespace eng::load
