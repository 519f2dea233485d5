/*
 * Turns the JSON text of a scene into a Scene, and failures into a one-line Error. loadSceneFile
 * reads the file and hands its text to loadSceneText, which parses it, prepares an empty scene,
 * runs SceneBuilder over the document and then awakens the result. The builder works in two
 * rounds: it first creates the objects and reads their components' plain values, then revisits the
 * components to resolve references once all objects exist. Problems found on the way are thrown as
 * LoadFailure from any depth and caught in loadSceneText, so the builder's methods need no error
 * returns.
 */
#include "engine/load/SceneLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <new>
#include <optional>

#include "engine/core/RegularFile.h"
#include "engine/load/detail/AssetSections.h"
#include "engine/load/detail/FieldReader.h"
#include "engine/load/detail/JsonDocument.h"
#include "engine/load/detail/LoadMessages.h"
#include "engine/load/detail/WorkLimits.h"
#include "engine/scene/ComponentRegistry.h"

namespace eng {

namespace {

using load::checkKeys;
using load::describeJson;
using load::expectArray;
using load::expectObject;
using load::FieldMap;
using load::FieldReader;
using load::FieldSource;
using load::indexPath;
using load::inQuotes;
using load::joinNames;
using load::Json;
using load::keyPath;
using load::LoadContext;
using load::LoadFailure;

// Length of the well-formed UTF-8 sequence starting at s[i] (2..4 bytes), or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n = 0;
  // Bounds for the second byte, which some lead bytes narrow: after E0 or F0 a lower value would
  // be an overlong form, after ED a higher one would be a surrogate, and after F4 it would lie
  // above U+10FFFF. Later bytes take the full 80..BF.
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF)
    n = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed; this test also keeps the reads
  // below inside s.
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

// One line of well-formed UTF-8: control characters and stray bytes become escapes, and a
// runaway message is cut short.
std::string oneLine(std::string_view s) {
  constexpr std::size_t kMaxLength = 1000;
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  // Room for the last step: the loop may enter at 999 bytes, add four more and then the three
  // dots, 1006 in all.
  out.reserve(std::min(s.size(), kMaxLength) + 8);
  std::size_t i = 0;
  for (; i < s.size() && out.size() < kMaxLength; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else if (const std::size_t n = c >= 0x80 ? utf8Length(s, i) : 0; n > 0) {
      out.append(s.substr(i, n));
      i += n - 1;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (i < s.size()) out += "...";
  return out;
}

// Joins the parts as "file: place: reason"; an empty place, used when the problem concerns the
// whole file, is left out with its colon. The escaping runs over the joined text, so a line break
// in the file name cannot split the message either.
Error makeError(std::string_view file, std::string_view place, std::string_view reason) {
  std::string m(file);
  m += ": ";
  if (!place.empty()) {
    m += place;
    m += ": ";
  }
  m += reason;
  return Error{oneLine(m)};
}

// ---------------------------------------------------------------------------------------------
// The document -> a scene.

const std::vector<std::string_view> kSections = {"format", "curves",  "sounds", "materials",
                                                 "images", "prefabs", "objects"};
const std::vector<std::string_view> kObjectKeys = {"name",      "tag",        "layer",   "active",
                                                   "transform", "components", "children"};
// A use may not list "children": the prefab's own are built instead. "count" and "overrides"
// belong to the use alone, so a per-instance patch has neither.
const std::vector<std::string_view> kPrefabUseKeys = {
    "prefab", "count", "name", "tag", "layer", "active", "transform", "components", "overrides"};
const std::vector<std::string_view> kOverrideKeys = {"name",   "tag",       "layer",
                                                     "active", "transform", "components"};
const std::vector<std::string_view> kComponentKeys = {"type", "enabled", "fields"};
const std::vector<std::string_view> kTransformKeys = {"position", "rotation", "scale"};

// Builds one scene from one parsed document, in a single call of run(). Prefabs and field sources
// are kept as pointers into the document, so doc must stay alive and unchanged until run()
// returns. ctx_.note holds the text about the current prefab instance, which ctx_.fail adds to the
// reason. A failure throws from whatever depth it occurs at and leaves the prefab stack and the
// note as they were, so the builder cannot be used again afterwards.
class SceneBuilder {
 public:
  /// `sceneDir` is the folder of the scene file, the base of the paths it names.
  SceneBuilder(Scene& scene, const Json& doc, std::string sceneDir) : ctx_(scene), doc_(doc) {
    ctx_.sceneDir = std::move(sceneDir);
  }

  // Sections are read in this fixed order, whatever their order in the text. Prefabs are recorded
  // before objects so that a use can look its prefab up, and references wait until the end because
  // what they point to may be built later.
  void run() {
    expectObject(ctx_, doc_, "$", "a scene");
    checkKeys(ctx_, doc_, "$", "the scene", kSections);
    readFormat();
    if (const Json* s = section("curves")) load::readCurves(ctx_, *s);
    if (const Json* s = section("sounds")) load::readSounds(ctx_, *s);
    if (const Json* s = section("materials")) load::readMaterials(ctx_, *s);
    if (const Json* s = section("images")) load::readImages(ctx_, *s);
    if (const Json* s = section("prefabs")) readPrefabs(*s);
    if (const Json* s = doc_.contains("objects") ? &doc_["objects"] : nullptr) {
      expectArray(ctx_, *s, "$.objects", "the scene's objects");
      for (std::size_t i = 0; i < s->size(); ++i)
        buildSpec((*s)[i], indexPath("$.objects", i), nullptr);
    }
    resolveReferences();
  }

 private:
  struct Layer {
    const Json* spec;
    std::string path;
  };
  // What the second round needs to describe a component again. The note is a copy, since ctx_.note
  // has moved on by then.
  struct Pending {
    Component* comp;
    GameObject* owner;
    FieldMap fields;
    std::string what;
    std::string note;
  };
  struct Prefab {
    const Json* spec;
    std::string path;
  };

  const Json* section(const char* name) {
    if (!doc_.contains(name)) return nullptr;
    const Json& s = doc_[name];
    expectObject(ctx_, s, keyPath("$", name),
                 std::string("the \"") + name + "\" table {\"name\": ..., ...}");
    return &s;
  }

  void readFormat() {
    if (!doc_.contains("format"))
      ctx_.fail("$", "the scene lacks \"format\": 1 (the version of this file format)");
    const Json& f = doc_["format"];
    if (!f.is_number_integer() || f.get<std::int64_t>() != 1)
      ctx_.fail("$.format", "unsupported format " + f.dump() + " (this build reads format 1)");
  }

  // Only records where each prefab stands. The rest of its contents is examined when an instance
  // is built, so a prefab may mention one that is recorded after it.
  void readPrefabs(const Json& s) {
    for (auto it = s.begin(); it != s.end(); ++it) {
      const std::string p = keyPath("$.prefabs", it.key());
      expectObject(ctx_, it.value(), p, "a prefab (an object spec {\"name\": ..., ...})");
      if (it.value().contains("prefab"))
        ctx_.fail(keyPath(p, "prefab"),
                  "a prefab is an object spec; it cannot itself be a use of another prefab "
                  "(put the use among its children)");
      prefabs_.emplace(it.key(), Prefab{&it.value(), p});
    }
  }

  // ---- objects

  void buildSpec(const Json& spec, const std::string& path, GameObject* parent) {
    expectObject(ctx_, spec, path, "an object spec {\"name\": ..., ...}");
    if (spec.contains("prefab"))
      buildUse(spec, path, parent);
    else
      buildObject(spec, path, parent, {}, -1);
  }

  void buildUse(const Json& use, const std::string& path, GameObject* parent) {
    checkKeys(ctx_, use, path, "a prefab use", kPrefabUseKeys);
    const std::string prefabName = load::readString(ctx_, use["prefab"], keyPath(path, "prefab"));
    auto found = prefabs_.find(prefabName);
    if (found == prefabs_.end()) {
      std::vector<std::string> names;
      for (auto& [n, p] : prefabs_) names.push_back(n);
      ctx_.fail(keyPath(path, "prefab"),
                "unknown prefab " + inQuotes(prefabName) + " (prefabs: " + joinNames(names) + ")");
    }
    // prefabStack_ holds the prefabs being built around this use. If A has a child using B, and B
    // a child using A, the stack is [A, B] at the inner use of A, and the load fails here instead
    // of recursing without end.
    if (std::find(prefabStack_.begin(), prefabStack_.end(), prefabName) != prefabStack_.end())
      ctx_.fail(keyPath(path, "prefab"), "prefab " + inQuotes(prefabName) + " uses itself");
    int count = 1;
    if (use.contains("count")) {
      count = load::readInt(ctx_, use["count"], keyPath(path, "count"));
      if (count < 0 || count > kSceneMaxPrefabCount)
        ctx_.fail(keyPath(path, "count"), "count must be 0.." +
                                              std::to_string(kSceneMaxPrefabCount) + ", got " +
                                              std::to_string(count));
    }
    const Json* overrides = nullptr;
    const std::string ovPath = keyPath(path, "overrides");
    if (use.contains("overrides")) {
      overrides = &expectArray(ctx_, use["overrides"], ovPath,
                               "\"overrides\": a list of per-instance patches");
      // Fewer patches than instances are fine: with count 5 and two patches, instances 0 and 1 are
      // patched and 2 to 4 are not.
      if (overrides->size() > static_cast<std::size_t>(count))
        ctx_.fail(ovPath, std::to_string(overrides->size()) + " overrides for only " +
                              std::to_string(count) + " instances");
      for (std::size_t i = 0; i < overrides->size(); ++i) {
        const std::string op = indexPath(ovPath, i);
        expectObject(ctx_, (*overrides)[i], op, "a per-instance patch {\"name\": ..., ...}");
        checkKeys(ctx_, (*overrides)[i], op, "a per-instance patch", kOverrideKeys);
      }
    }
    prefabStack_.push_back(prefabName);
    // A nested use puts its own note first and the surrounding one after it, so a message reads
    // from the innermost instance outwards. The old note is restored after the loop for whatever
    // is built next.
    const std::string outerNote = ctx_.note;
    for (int i = 0; i < count; ++i) {
      // The use's own settings apply to each instance; the per-instance patch comes after them and
      // so wins.
      std::vector<Layer> patches{{&use, path}};
      if (overrides && static_cast<std::size_t>(i) < overrides->size())
        patches.push_back({&(*overrides)[static_cast<std::size_t>(i)],
                           indexPath(ovPath, static_cast<std::size_t>(i))});
      ctx_.note = " (in instance " + std::to_string(i) + " of prefab " + inQuotes(prefabName) +
                  " used at " + path + ")" + outerNote;
      // The base path is the prefab's, so a mistake in its spec is reported where it is written,
      // while the note tells which use led there.
      buildObject(*found->second.spec, found->second.path, parent, patches, i);
    }
    ctx_.note = outerNote;
    prefabStack_.pop_back();
  }

  // Every "{i}" becomes the index, in one pass over the name.
  static void replaceIndex(std::string& name, int index) {
    if (name.find("{i}") == std::string::npos) return;
    const std::string i = std::to_string(index);
    std::string out;
    // Each "{i}" takes three bytes, so size / 3 bounds how many there are, and an index of up to
    // three digits cannot lengthen the name. For "{i}{i}" and index 12345 this reserves 6 + 2 * 2
    // = 10 bytes, the exact result.
    out.reserve(name.size() + name.size() / 3 * (i.size() > 3 ? i.size() - 3 : 0));
    for (std::size_t at = 0; at < name.size();) {
      if (name.compare(at, 3, "{i}") == 0) {
        out += i;
        at += 3;
      } else {
        out += name[at++];
      }
    }
    name.swap(out);
  }

  // Builds one object from its base spec and patches, then its components, then its children.
  // Layers run from weakest to strongest, so a later tag, layer, active flag or transform part
  // replaces an earlier one. Patches touch just this object: children come from the base spec
  // alone and get neither the patches nor the index.
  void buildObject(const Json& base, const std::string& basePath, GameObject* parent,
                   const std::vector<Layer>& patches, int index) {
    checkKeys(ctx_, base, basePath, "an object", kObjectKeys);
    std::vector<Layer> layers{{&base, basePath}};
    layers.insert(layers.end(), patches.begin(), patches.end());

    // The name is settled before the object exists because createObject takes it. namePath follows
    // the layer that set the name last, so a complaint points at the text that chose it.
    std::string name = "GameObject";
    std::string namePath = basePath;
    for (const Layer& l : layers)
      if (l.spec->contains("name")) {
        namePath = keyPath(l.path, "name");
        name = load::readString(ctx_, (*l.spec)["name"], namePath);
      }
    // Done before the checks below, so the length limit applies to the finished name. With count
    // 3, "crate{i}" gives crate0, crate1 and crate2. An index of -1 marks an object that is not an
    // instance.
    if (index >= 0) replaceIndex(name, index);
    if (name.size() > kSceneMaxNameLength)
      ctx_.fail(namePath, "the object name " + inQuotes(name) + " is " +
                              std::to_string(name.size()) + " bytes long; the limit is " +
                              std::to_string(kSceneMaxNameLength));
    if (name.find('/') != std::string::npos || name == "." || name == ".." || name == "*")
      ctx_.fail(namePath, "the object name " + inQuotes(name) +
                              " cannot be used in paths (no \"/\", and not \".\", \"..\" or "
                              "\"*\")");
    // Prefabs placed inside prefabs can nest objects deeper than the text does; the build
    // recurses per level, so the depth is bounded here too.
    int depth = 1;
    for (const Transform* t = parent ? &parent->transform() : nullptr; t; t = t->parent()) ++depth;
    if (depth > kSceneMaxDepth)
      ctx_.fail(basePath, "objects are nested deeper than " + std::to_string(kSceneMaxDepth) +
                              " levels (prefab instances included)");
    // Tested before creation, because counts multiply through nesting: a use of 10000 inside
    // another of 10000 would ask for 100 million objects.
    if (ctx_.scene.objectCount() >= kSceneMaxObjects)
      ctx_.fail(basePath,
                "the scene would hold more than " + std::to_string(kSceneMaxObjects) + " objects");

    GameObject& obj = ctx_.scene.createObject(name, parent);
    for (const Layer& l : layers) {
      const Json& s = *l.spec;
      if (s.contains("tag")) obj.setTag(load::readString(ctx_, s["tag"], keyPath(l.path, "tag")));
      if (s.contains("layer")) {
        const int layer = load::readInt(ctx_, s["layer"], keyPath(l.path, "layer"));
        if (layer < 0 || layer > 31)
          ctx_.fail(keyPath(l.path, "layer"), "layer must be 0..31, got " + std::to_string(layer));
        obj.setLayer(layer);
      }
      if (s.contains("active"))
        obj.setActive(load::readBool(ctx_, s["active"], keyPath(l.path, "active")));
      if (s.contains("transform")) readTransform(obj, s["transform"], keyPath(l.path, "transform"));
    }

    buildComponents(obj, layers);

    if (base.contains("children")) {
      const std::string cp = keyPath(basePath, "children");
      const Json& children = expectArray(ctx_, base["children"], cp, "the object's children");
      for (std::size_t i = 0; i < children.size(); ++i)
        buildSpec(children[i], indexPath(cp, i), &obj);
    }
  }

  void readTransform(GameObject& obj, const Json& t, const std::string& p) {
    expectObject(ctx_, t, p, "a transform {\"position\", \"rotation\", \"scale\"}");
    checkKeys(ctx_, t, p, "a transform", kTransformKeys);
    Transform& tr = obj.transform();
    // Absent parts keep what the object already has, so a patch giving only "position" leaves the
    // prefab's rotation and scale in place.
    if (t.contains("position")) tr.setLocalPosition(vec3At(t, p, "position"));
    if (t.contains("rotation")) tr.setLocalEulerAngles(vec3At(t, p, "rotation"));
    if (t.contains("scale")) tr.setLocalScale(vec3At(t, p, "scale"));
  }

  // The [x, y, z] at `key` of `obj`; its path is made only for a message.
  Vec3 vec3At(const Json& obj, const std::string& p, const char* key) {
    const Json& v = obj[key];
    if (const std::optional<Vec3> plain = load::vec3Value(v)) return *plain;
    return load::readVec3(ctx_, v, keyPath(p, key));
  }

  struct NewComponent {
    std::unique_ptr<Component> comp;
    std::string type;
    FieldMap fields;
  };

  // Reads one {"type", "enabled", "fields"} entry: a new component, or with `patch` a change
  // to the one of that type already read for this object.
  void readComponentEntry(const Json& c, const std::string& cp, std::vector<NewComponent>& made,
                          bool patch) {
    expectObject(ctx_, c, cp, "a component {\"type\": ..., \"fields\": {...}}");
    checkKeys(ctx_, c, cp, "a component", kComponentKeys);
    if (!c.contains("type")) ctx_.fail(cp, "the component lacks \"type\"");
    const std::string type = load::readString(ctx_, c["type"], keyPath(cp, "type"));
    auto& registry = ComponentRegistry::instance();
    NewComponent* target = nullptr;
    if (patch) {
      // The whole list is counted rather than stopping at the first match, because a patch names
      // its target by type alone, and two of a type would leave the choice open.
      int n = 0;
      for (NewComponent& m : made)
        if (m.type == type) {
          if (!target) target = &m;
          ++n;
        }
      if (n == 0)
        ctx_.fail(keyPath(cp, "type"), "the prefab's object has no component of type " +
                                           inQuotes(type) + " to override");
      if (n > 1)
        ctx_.fail(keyPath(cp, "type"), "ambiguous override: the prefab's object has " +
                                           std::to_string(n) + " components of type " +
                                           inQuotes(type));
    } else {
      std::unique_ptr<Component> comp = registry.create(type);
      if (!comp)
        ctx_.fail(keyPath(cp, "type"), "unknown component type " + inQuotes(type) +
                                           " (known types: " + joinNames(registry.names()) + ")");
      if (++components_ > kSceneMaxComponents)
        ctx_.fail(cp, "the scene would hold more than " + std::to_string(kSceneMaxComponents) +
                          " components");
      made.push_back(NewComponent{std::move(comp), type, {}});
      // Taken after push_back, which may move the earlier elements; nothing more is added to made
      // while target is in use.
      target = &made.back();
    }
    if (c.contains("enabled"))
      target->comp->setEnabled(load::readBool(ctx_, c["enabled"], keyPath(cp, "enabled")));
    if (c.contains("fields")) {
      const std::string fp = keyPath(cp, "fields");
      const Json& f = expectObject(ctx_, c["fields"], fp, "the component's fields");
      // A deque keeps its elements in place when it grows at the end, so the pointers stored in
      // the field sources stay valid through the reference round.
      const std::string& base = fieldPaths_.emplace_back(fp);  // lives as long as the builder
      target->fields.reserve(f.size());
      // A patch writes into the same map the base entry filled, and each source carries the path
      // of its own layer for messages.
      for (auto it = f.begin(); it != f.end(); ++it)
        target->fields.set(it.key(), FieldSource{&it.value(), &base, it.key()});
    }
  }

  // Works in two steps: merge the entries of all layers, then add the components and let each read
  // its fields. If a component read its fields earlier, the values of a later patch would miss it.
  // Only layer 0 creates components; an entry in a prefab use or a per-instance patch has to match
  // one of them.
  void buildComponents(GameObject& obj, const std::vector<Layer>& layers) {
    std::vector<NewComponent> made;
    for (std::size_t li = 0; li < layers.size(); ++li) {
      const Layer& l = layers[li];
      if (!l.spec->contains("components")) continue;
      const std::string cp = keyPath(l.path, "components");
      const Json& list = expectArray(ctx_, (*l.spec)["components"], cp, "the object's components");
      for (std::size_t i = 0; i < list.size(); ++i)
        readComponentEntry(list[i], indexPath(cp, i), made, li > 0);
    }
    for (NewComponent& m : made) {
      Component& c = obj.addComponent(std::move(m.comp));
      const std::string what = "component type " + m.type;
      FieldReader r(ctx_, FieldReader::Pass::Values, m.fields, obj, what);
      r.setSelf(&c);
      // This is the Values pass; resolveReferences calls describe again for the References pass,
      // so a component's describe must allow being run more than once.
      c.describe(r);
      r.checkAllUsed([&c](Describe& d) { c.describe(d); });
      load::checkWorkLimits(ctx_, c, m.fields);
      // Moving the fields out comes last, since the reader and the limit check above still use
      // them.
      pending_.push_back(Pending{&c, &obj, std::move(m.fields), what, ctx_.note});
    }
  }

  // Describes each component again, in the order they were built, now that all objects exist. The
  // stored note is put back first so that a bad reference still names its prefab instance.
  void resolveReferences() {
    for (Pending& p : pending_) {
      ctx_.note = p.note;
      FieldReader r(ctx_, FieldReader::Pass::References, p.fields, *p.owner, p.what);
      r.setSelf(p.comp);
      p.comp->describe(r);
    }
    ctx_.note.clear();
  }

  LoadContext ctx_;
  const Json& doc_;
  std::map<std::string, Prefab, std::less<>> prefabs_;
  std::vector<std::string> prefabStack_;
  std::vector<Pending> pending_;
  /// The paths of the components' "fields" objects, which their field sources point into.
  std::deque<std::string> fieldPaths_;
  std::size_t components_ = 0;
};

}  // namespace

Result<std::unique_ptr<Scene>> loadSceneText(std::string_view text, std::string_view fileName,
                                             const SceneSetup& setup) {
  if (text.size() > setup.maxBytes)
    return makeError(fileName, "",
                     "the file is too large (" + std::to_string(text.size()) +
                         " bytes; the limit is " + std::to_string(setup.maxBytes) + ")");
  try {
    Json doc;
    if (const std::optional<LoadFailure> f = load::parseDocument(text, doc))
      return makeError(fileName, f->path, f->reason);

    auto scene = std::make_unique<Scene>(setup.seed);
    if (setup.prepare) setup.prepare(*scene);
    // The folder of the file name becomes the base folder: levels for levels/a.json, and an empty
    // one for a bare file name.
    SceneBuilder(*scene, doc, std::filesystem::path(std::string(fileName)).parent_path().string())
        .run();
    // Stays inside the try, so a standard exception thrown while awakening also becomes an Error;
    // the unique_ptr destroys the scene during unwinding.
    scene->awake();
    return scene;
  } catch (const LoadFailure& f) {
    return makeError(fileName, f.path, f.reason);
  } catch (const std::bad_alloc&) {
    // This handler has to precede the one for std::exception, the base class, which would
    // otherwise take the exception first.
    return makeError(fileName, "", "out of memory while loading the scene");
  } catch (const std::exception& e) {
    return makeError(fileName, "", std::string("the scene could not be loaded: ") + e.what());
  }
}

Result<std::unique_ptr<Scene>> loadSceneFile(const std::string& path, const SceneSetup& setup) {
  // A pipe or device in the file's place is refused rather than waited on or read forever.
  RegularFile file = readRegularFile(path, setup.maxBytes);
  switch (file.failure) {
    case RegularFile::Failure::None:
      break;
    case RegularFile::Failure::CannotOpen:
      return makeError(path, "", std::string("cannot read the file: ") + std::strerror(file.error));
    case RegularFile::Failure::NotRegular:
      return makeError(path, "",
                       std::string("cannot read the file: it is ") +
                           (std::strcmp(file.kind, "a folder") == 0 ? "a directory" : file.kind));
    case RegularFile::Failure::TooLarge:
      return makeError(path, "",
                       "the file is too large (" + std::to_string(file.size) +
                           " bytes; the limit is " + std::to_string(setup.maxBytes) + ")");
    case RegularFile::Failure::ReadError:
      return makeError(
          path, "",
          std::string("cannot read the file: reading failed (") + std::strerror(file.error) + ")");
  }
  return loadSceneText(file.text, path, setup);
}

}  // namespace eng
