/*
 * Loads a scene from JSON text or from a file and returns either the finished Scene or an Error
 * holding one line of text. The text is first parsed into a document through SAX events;
 * SceneBuilder then reads the asset and prefab tables before the objects that name them.
 * Components describe their fields in two passes: values while the objects are being built,
 * references once the whole tree exists. Problems in the document travel as LoadFailure exceptions
 * with a JSON path, and loadSceneText turns them into an Error, so a half-built scene is dropped.
 * The scene is awakened last, after both passes have succeeded.
 */
#include "engine/load/SceneLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>

#include "engine/audio/SoundClip.h"
#include "engine/audio/Synth.h"
#include "engine/load/detail/FieldReader.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteImage.h"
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
  // The cast keeps bytes from 0x80 up positive on platforms where char is signed, so the range
  // tests below hold.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n = 0;
  // lo and hi bound the second byte alone. After E0 and F0 the raised lower bound refuses overlong
  // forms, after ED the lowered upper bound keeps out surrogates, and after F4 it stops at
  // U+10FFFF.
  unsigned lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out as first bytes because they could only start overlong forms of ASCII
  // characters.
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
  // This test must come before the next bytes are read: a sequence cut off by the end of the text
  // gives 0 instead of an access past it.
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
  out.reserve(std::min(s.size(), kMaxLength) + 8);
  std::size_t i = 0;
  // The length is tested before a piece is added, so the result may pass the limit by a few bytes,
  // but no escape or UTF-8 sequence is cut in half.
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
      // The loop's own ++i takes the last byte: for a three-byte character i moves by 2 here and
      // by 1 there.
      i += n - 1;
    } else {
      out += "\\x";
      // High digit first: byte 0x1b becomes \x1b.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // An index short of the end means that the length limit stopped the loop.
  if (i < s.size()) out += "...";
  return out;
}

// Gives "file: place: reason", or "file: reason" when there is no place. The joined text goes
// through oneLine as a whole, so a line break in a file name or in a quoted name cannot split the
// message.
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
// JSON text -> document, built from SAX events so that nesting depth and duplicate keys are
// refused with the JSON path of the offending place (the library's own builder keeps the last
// of two equal keys silently and knows no depth limit).
class DomBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // Reserves the deepest nesting that open() allows, so the stack does not reallocate during a
  // parse.
  explicit DomBuilder(Json& root) : root_(root) { stack_.reserve(kSceneMaxDepth); }

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
  // The SAX interface hands over the string as mutable so that it can be moved out, which saves a
  // copy.
  bool string(string_t& v) { return put(Json(std::move(v))); }
  bool binary(binary_t&) { return false; }  // JSON text carries none

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // Handles a name inside an object; its value arrives with the next event. Returning false, here
  // as in the other events, stops the parse.
  bool key(string_t& k) {
    Frame& f = stack_.back();
    // Stored before the duplicate test so that pathHere() ends with the repeated name.
    f.key = k;
    if (f.node->contains(k)) {
      failure = LoadFailure{pathHere(), "the name " + inQuotes(k) +
                                            " appears twice in this object (each name may "
                                            "appear once)"};
      return false;
    }
    // Inserts a null under the new name and keeps its address, and place() overwrites it with the
    // value. The pointer stays good because no other name enters this object until that value is
    // complete.
    f.slot = &(*f.node)[k];
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& ex) {
    errorAt = position;
    // The library's text reads "[json.exception.parse_error.101] parse error at line 1,
    // column 2: syntax error ..." (or "[json.exception.out_of_range.406] number overflow ...");
    // keep what follows the kind and the place.
    std::string_view what = ex.what();
    if (!what.empty() && what.front() == '[') {
      const std::size_t close = what.find("] ");
      if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    // The library's own line and column are dropped, since loadSceneText reports the place it
    // works out from errorAt.
    if (what.rfind("parse error", 0) == 0) {
      const std::size_t colon = what.find(": ");
      if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    parseError = std::string(what);
    return false;
  }

  std::optional<LoadFailure> failure;
  std::optional<std::string> parseError;
  std::size_t errorAt = 0;

 private:
  // One object or array that is still open. The frames run from the root inwards, and node points
  // into the document being built.
  struct Frame {
    Json* node;
    std::string key;        // current key (objects)
    Json* slot = nullptr;   // where the value of `key` goes
    std::size_t count = 0;  // elements begun so far (arrays)
  };

  // Adds one step per open frame. With frames for the root object at key "objects", an array with
  // count 2 and an object at key "name", the result is $.objects[1].name. An array frame must have
  // counted its current element already, or count - 1 would wrap around.
  std::string pathHere() const {
    std::string p = "$";
    for (const Frame& f : stack_)
      p = f.node->is_array() ? indexPath(p, f.count - 1) : keyPath(p, f.key);
    return p;
  }

  // Stores a finished value or an empty container where the document expects it next and returns
  // its address there, which open() needs for the new frame.
  Json* place(Json v) {
    // With nothing open the value is the document itself, be it a container or a lone number.
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = stack_.back();
    if (f.node->is_array()) {
      ++f.count;
      f.node->push_back(std::move(v));
      // A later push_back may move this element, but that happens only after the element's own
      // frame has been closed, so the address holds as long as it is used.
      return &f.node->back();
    }
    *f.slot = std::move(v);
    return f.slot;
  }

  bool put(Json v) {
    place(std::move(v));
    return true;
  }

  bool open(Json empty) {
    // The stack size is the number of containers already open, so exactly kSceneMaxDepth levels
    // are accepted and the next one is refused. Checking before place() keeps the refused
    // container out of the document.
    if (stack_.size() >= static_cast<std::size_t>(kSceneMaxDepth)) {
      if (stack_.back().node->is_array()) ++stack_.back().count;  // name the offending element
      failure = LoadFailure{pathHere(), "lists and objects are nested deeper than " +
                                            std::to_string(kSceneMaxDepth) + " levels"};
      return false;
    }
    // The container must be placed while its parent is still on top of the stack; pushed first, it
    // would become its own parent.
    Json* node = place(std::move(empty));
    stack_.push_back(Frame{node, {}, nullptr, 0});
    return true;
  }

  bool close() {
    // The container was filled in place, so closing it only makes its parent current again.
    stack_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Frame> stack_;
};

// Line and column (both from 1) of the byte at `index`.
std::pair<std::size_t, std::size_t> lineAndColumn(std::string_view text, std::size_t index) {
  index = std::min(index, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < index; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return {line, index - lineStart + 1};
}

// ---------------------------------------------------------------------------------------------
// The document -> a scene.

const std::vector<std::string_view> kSections = {"format", "curves",  "sounds", "materials",
                                                 "images", "prefabs", "objects"};
const std::vector<std::string_view> kObjectKeys = {"name",      "tag",        "layer",   "active",
                                                   "transform", "components", "children"};
// Neither this list nor kOverrideKeys has "children": a use and its overrides patch the prefab's
// top object, while the children come from the prefab's own spec.
const std::vector<std::string_view> kPrefabUseKeys = {
    "prefab", "count", "name", "tag", "layer", "active", "transform", "components", "overrides"};
const std::vector<std::string_view> kOverrideKeys = {"name",   "tag",       "layer",
                                                     "active", "transform", "components"};
const std::vector<std::string_view> kComponentKeys = {"type", "enabled", "fields"};
const std::vector<std::string_view> kTransformKeys = {"position", "rotation", "scale"};
const std::vector<std::string_view> kRecipeKeys = {"sampleRate", "duration", "gain",
                                                   "repeat",     "period",   "notes"};
const std::vector<std::string_view> kNoteKeys = {
    "wave",  "start",   "duration", "startHz",   "endHz",        "volume", "attack",
    "decay", "sustain", "release",  "vibratoHz", "vibratoDepth", "noise",  "duty"};
// The order must match SynthNote::Wave, because readRecipe casts the index of the matching name to
// that enum.
constexpr std::string_view kWaveNames[] = {"Sine", "Square", "Saw", "Triangle", "Noise"};

// Fills one scene from one document. Prefabs and component fields are kept as pointers into the
// document, so it must stay alive and unchanged until run() returns. A failure throws and leaves
// the scene partly filled, for the caller to discard.
class SceneBuilder {
 public:
  /// `sceneDir` is the folder of the scene file, the base of the paths it names.
  SceneBuilder(Scene& scene, const Json& doc, std::string sceneDir)
      : ctx_(scene), doc_(doc), sceneDir_(std::move(sceneDir)) {}

  void run() {
    expectObject(ctx_, doc_, "$", "a scene");
    checkKeys(ctx_, doc_, "$", "the scene", kSections);
    readFormat();
    // The tables are read in this order wherever they stand in the text. Prefabs have to be known
    // before the objects, since buildUse looks them up by name.
    if (const Json* s = section("curves")) readCurves(*s);
    if (const Json* s = section("sounds")) readSounds(*s);
    if (const Json* s = section("materials")) readMaterials(*s);
    if (const Json* s = section("images")) readImages(*s);
    if (const Json* s = section("prefabs")) readPrefabs(*s);
    // Being a list, "objects" does not go through section(), which expects a table. A scene
    // without it gets no objects from the document.
    if (const Json* s = doc_.contains("objects") ? &doc_["objects"] : nullptr) {
      expectArray(ctx_, *s, "$.objects", "the scene's objects");
      for (std::size_t i = 0; i < s->size(); ++i)
        buildSpec((*s)[i], indexPath("$.objects", i), nullptr);
    }
    // Comes last because a reference may name an object that stands later in the text.
    resolveReferences();
  }

 private:
  // A spec to apply to an object, with the JSON path to blame for its values. Where several layers
  // set the same thing, the last one wins.
  struct Layer {
    const Json* spec;
    std::string path;
  };
  // What the reference pass needs to describe a component again after the build: the component,
  // its object, the merged field sources, and the note that was current when it was built.
  struct Pending {
    Component* comp;
    GameObject* owner;
    FieldMap fields;
    std::string what;
    std::string note;
  };
  // Prefabs stay as JSON and are built anew for every instance. One that is never used is not
  // checked beyond what readPrefabs looks at.
  struct Prefab {
    const Json* spec;
    std::string path;
  };

  // Returns null for an absent table, which callers treat as empty. The contains() test has to
  // come first, since operator[] on a const document requires the name to exist.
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
    // The type is tested before the value is converted, so 1.0 and "1" are refused and only the
    // integer 1 passes.
    if (!f.is_number_integer() || f.get<std::int64_t>() != 1)
      ctx_.fail("$.format", "unsupported format " + f.dump() + " (this build reads format 1)");
  }

  void readCurves(const Json& s) {
    for (auto it = s.begin(); it != s.end(); ++it) {
      const std::string p = keyPath("$.curves", it.key());
      // Built-in names are refused here so that a scene cannot give one of them a second meaning.
      if (it.key() == "linear" || it.key() == "easeIn" || it.key() == "easeOut" ||
          it.key() == "easeInOut")
        ctx_.fail(p, "the curve name " + inQuotes(it.key()) + " is built in; choose another name");
      ctx_.curves.emplace(it.key(), load::readCurve(ctx_, it.value(), p, false));
    }
  }

  void readSounds(const Json& s) {
    // Running total for the whole table: the budget is shared by the scene's sounds, not granted
    // to each one.
    std::size_t samples = 0;
    for (auto it = s.begin(); it != s.end(); ++it) {
      const std::string p = keyPath("$.sounds", it.key());
      SoundRecipe r = readRecipe(it.value(), p);
      if (std::string why = validateRecipe(r); !why.empty()) {
        // "notes[2].duration: must be > 0" names a place inside the recipe.
        const std::size_t colon = why.find(": ");
        // A text before the colon without a space is taken as a place. In "notes[2].duration: must
        // be > 0" the colon is at 17 and the first space at 18, so the failure path becomes the
        // sound's path plus ".notes[2].duration". A reason with a space before its colon is
        // reported whole, at the recipe.
        if (colon != std::string::npos && colon > 0 && why.find(' ') > colon) {
          const std::string inner = why.substr(0, colon);
          ctx_.fail(p + (inner.front() == '[' ? "" : ".") + inner,
                    "bad sound recipe: " + why.substr(colon + 2));
        }
        ctx_.fail(p, "bad sound recipe: " + why);
      }
      const double length = recipeLength(r);
      // The estimate is compared before synthesis, so an oversized sound is refused before its
      // samples are allocated. Two seconds at 44100 samples per second count as 88200. The sum is
      // made in double, where a huge length cannot overflow.
      if (length * r.sampleRate + static_cast<double>(samples) >
          static_cast<double>(kSceneMaxSoundSamples))
        ctx_.fail(p, "the sounds of this scene would hold more than " +
                         std::to_string(kSceneMaxSoundSamples) + " samples together");
      std::unique_ptr<SoundClip> clip = synthesize(r);
      if (!clip) ctx_.fail(p, "the sound could not be synthesised");
      samples += clip->samples().size();
      // Checked again with the real number of samples, which rounding may make differ from the
      // estimate.
      if (samples > kSceneMaxSoundSamples)
        ctx_.fail(p, "the sounds of this scene would hold more than " +
                         std::to_string(kSceneMaxSoundSamples) + " samples together");
      ctx_.scene.assets().add<SoundClip>(it.key(), std::move(clip));
      ctx_.assetNames[SoundClip::kAssetKind].push_back(it.key());
    }
  }

  // The clip's length as the synthesiser will make it, for the memory budget.
  static double recipeLength(const SoundRecipe& r) {
    // An explicit duration wins; otherwise the length follows from the notes and their repeats.
    if (r.duration > 0.f) return r.duration;
    // The pattern lasts until the latest note end, not for the sum of the notes: 0 to 0.5 and 0.25
    // to 0.75 give 0.75.
    double pattern = 0.0;
    for (const SynthNote& n : r.notes)
      pattern = std::max(pattern, static_cast<double>(n.start) + static_cast<double>(n.duration));
    // Without a period the repeats follow each other directly, one pattern length apart.
    const double period = r.period > 0.f ? r.period : pattern;
    // The last repeat runs for its full pattern: 3 repeats with period 0.5 and pattern 0.8 last 2
    // * 0.5 + 0.8 = 1.8 seconds. A repeat count of 0 or less is counted as one pattern.
    return std::max(0, r.repeat - 1) * period + pattern;
  }

  SoundRecipe readRecipe(const Json& v, const std::string& p) {
    expectObject(ctx_, v, p, "a sound recipe {\"notes\": [...], ...}");
    checkKeys(ctx_, v, p, "a sound recipe", kRecipeKeys);
    SoundRecipe r;
    // An absent name leaves out untouched, so the defaults of SoundRecipe and SynthNote stand.
    // Ranges are left to validateRecipe, which readSounds calls on the finished recipe.
    auto num = [&](const Json& o, const std::string& op, const char* k, float& out) {
      if (o.contains(k)) out = load::readFloat(ctx_, o[k], keyPath(op, k));
    };
    auto integer = [&](const Json& o, const std::string& op, const char* k, int& out) {
      if (o.contains(k)) out = load::readInt(ctx_, o[k], keyPath(op, k));
    };
    integer(v, p, "sampleRate", r.sampleRate);
    num(v, p, "duration", r.duration);
    num(v, p, "gain", r.gain);
    integer(v, p, "repeat", r.repeat);
    num(v, p, "period", r.period);
    if (v.contains("notes")) {
      const std::string np = keyPath(p, "notes");
      const Json& notes = expectArray(ctx_, v["notes"], np, "the recipe's notes");
      // Tested before reserve(), so that the length of the list cannot ask for unbounded memory.
      if (notes.size() > kSceneMaxListItems)
        ctx_.fail(np, "too many notes (" + std::to_string(notes.size()) + ")");
      r.notes.reserve(notes.size());
      for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::string q = indexPath(np, i);
        const Json& n = expectObject(ctx_, notes[i], q, "a note {\"wave\": ..., ...}");
        checkKeys(ctx_, n, q, "a note", kNoteKeys);
        SynthNote note;
        if (n.contains("wave")) {
          const std::string w = load::readString(ctx_, n["wave"], keyPath(q, "wave"));
          bool found = false;
          for (std::size_t k = 0; k < std::size(kWaveNames); ++k)
            if (kWaveNames[k] == w) {
              // The position in kWaveNames is the enum value: "Saw" gives 2.
              note.wave = static_cast<SynthNote::Wave>(k);
              found = true;
            }
          if (!found)
            ctx_.fail(keyPath(q, "wave"), "unknown wave " + inQuotes(w) +
                                              ": expected one of {Sine, Square, Saw, Triangle, "
                                              "Noise}");
        }
        num(n, q, "start", note.start);
        num(n, q, "duration", note.duration);
        num(n, q, "startHz", note.startHz);
        num(n, q, "endHz", note.endHz);
        num(n, q, "volume", note.volume);
        num(n, q, "attack", note.attack);
        num(n, q, "decay", note.decay);
        num(n, q, "sustain", note.sustain);
        num(n, q, "release", note.release);
        num(n, q, "vibratoHz", note.vibratoHz);
        num(n, q, "vibratoDepth", note.vibratoDepth);
        num(n, q, "noise", note.noise);
        num(n, q, "duty", note.duty);
        r.notes.push_back(note);
      }
    }
    return r;
  }

  void readMaterials(const Json& s) {
    for (auto it = s.begin(); it != s.end(); ++it) {
      const std::string p = keyPath("$.materials", it.key());
      const Json& m = expectObject(ctx_, it.value(), p, "a material {\"color\": ..., ...}");
      checkKeys(ctx_, m, p, "a material", {"color", "colors"});
      // A material with neither "color" nor "colors" is valid and keeps the defaults of Material.
      auto mat = std::make_unique<Material>();
      if (m.contains("color"))
        mat->setColor(load::readColor(ctx_, m["color"], keyPath(p, "color")));
      if (m.contains("colors")) {
        const std::string cp = keyPath(p, "colors");
        const Json& colors =
            expectObject(ctx_, m["colors"], cp, "named colours {\"_Color\": ..., ...}");
        for (auto c = colors.begin(); c != colors.end(); ++c) {
          // "color" and "colors._Color" set the same colour, so giving both is refused instead of
          // letting the later call win.
          if (c.key() == "_Color" && m.contains("color"))
            ctx_.fail(keyPath(cp, c.key()),
                      "the main colour is given twice (\"color\" and \"colors._Color\")");
          mat->setColor(c.key(), load::readColor(ctx_, c.value(), keyPath(cp, c.key())));
        }
      }
      ctx_.scene.assets().add<Material>(it.key(), std::move(mat));
      ctx_.assetNames[Material::kAssetKind].push_back(it.key());
    }
  }

  void readImages(const Json& s) {
    for (auto it = s.begin(); it != s.end(); ++it) {
      const std::string p = keyPath("$.images", it.key());
      ctx_.scene.assets().add<SpriteImage>(it.key(), readImage(it.value(), p));
      ctx_.assetNames[SpriteImage::kAssetKind].push_back(it.key());
    }
  }

  // One image: {"tint": colour, and either "shape": name (with "resolution": pixels) or
  // "file": a picture's path relative to the scene file}.
  std::unique_ptr<SpriteImage> readImage(const Json& v, const std::string& p) {
    const Json& m =
        expectObject(ctx_, v, p, "an image {\"tint\": ..., \"shape\" or \"file\": ...}");
    checkKeys(ctx_, m, p, "an image", {"tint", "shape", "resolution", "file"});
    auto img = std::make_unique<SpriteImage>();
    if (m.contains("tint")) img->tint = load::readColor(ctx_, m["tint"], keyPath(p, "tint"));
    // "resolution" belongs to generated shapes, so it clashes with "file" even when no "shape" is
    // given.
    if (m.contains("file") && (m.contains("shape") || m.contains("resolution")))
      ctx_.fail(p, "an image is either a \"file\" or a generated \"shape\", not both");
    if (m.contains("shape")) {
      const std::string name = readString(ctx_, m["shape"], keyPath(p, "shape"));
      if (!shapeFromName(name, img->shape))
        ctx_.fail(keyPath(p, "shape"),
                  "unknown shape " + inQuotes(name) +
                      "; expected one of Square, Circle, RoundedRect, Triangle, Diamond, Ring, "
                      "Star, Banknote");
    }
    // Allowed without "shape" too; the image then keeps its default shape.
    if (m.contains("resolution")) {
      const int r = readInt(ctx_, m["resolution"], keyPath(p, "resolution"));
      if (r < 1 || r > 1024)
        ctx_.fail(keyPath(p, "resolution"),
                  "expected a side of 1 to 1024 pixels, got " + std::to_string(r));
      img->resolution = r;
    }
    if (m.contains("file")) {
      const std::string file = readString(ctx_, m["file"], keyPath(p, "file"));
      // The path is taken from the scene file's folder, so loading does not depend on the working
      // directory when that folder is absolute.
      const std::filesystem::path full = std::filesystem::path(sceneDir_) / file;
      auto pixels = loadImageFile(full.string());
      // The image loader's message is reported at the "file" entry that named the picture.
      if (!pixels) ctx_.fail(keyPath(p, "file"), pixels.error().message);
      img->setPixels(std::move(*pixels));
    }
    return img;
  }

  void readPrefabs(const Json& s) {
    for (auto it = s.begin(); it != s.end(); ++it) {
      const std::string p = keyPath("$.prefabs", it.key());
      expectObject(ctx_, it.value(), p, "a prefab (an object spec {\"name\": ..., ...})");
      if (it.value().contains("prefab"))
        ctx_.fail(keyPath(p, "prefab"),
                  "a prefab is an object spec; it cannot itself be a use of another prefab "
                  "(put the use among its children)");
      // Only the spec's address and path are stored. DomBuilder has refused repeated names, so no
      // entry is already there under this one.
      prefabs_.emplace(it.key(), Prefab{&it.value(), p});
    }
  }

  // ---- objects

  void buildSpec(const Json& spec, const std::string& path, GameObject* parent) {
    expectObject(ctx_, spec, path, "an object spec {\"name\": ..., ...}");
    // The presence of "prefab" alone decides how a spec is read. The -1 marks an object that is no
    // instance, which leaves "{i}" in its name as it stands.
    if (spec.contains("prefab"))
      buildUse(spec, path, parent);
    else
      buildObject(spec, path, parent, {}, -1);
  }

  // Expands one use into count instances of the prefab under the same parent. The use is checked
  // first, patches included, and instances are built after that.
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
    // prefabStack_ holds the prefabs being built right now, so indirect loops are caught as well:
    // if A's children use B and B's children use A, the second A is refused here.
    if (std::find(prefabStack_.begin(), prefabStack_.end(), prefabName) != prefabStack_.end())
      ctx_.fail(keyPath(path, "prefab"), "prefab " + inQuotes(prefabName) + " uses itself");
    // Without "count" one instance is made; a count of 0 is accepted and makes none.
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
      // The list may be shorter than count: instance i takes entry i, and those past its end get
      // just the use's own patch. Since count is not negative, the cast keeps its value.
      if (overrides->size() > static_cast<std::size_t>(count))
        ctx_.fail(ovPath, std::to_string(overrides->size()) + " overrides for only " +
                              std::to_string(count) + " instances");
      // Patches are checked here because buildObject checks the keys of the base spec alone.
      for (std::size_t i = 0; i < overrides->size(); ++i) {
        const std::string op = indexPath(ovPath, i);
        expectObject(ctx_, (*overrides)[i], op, "a per-instance patch {\"name\": ..., ...}");
        checkKeys(ctx_, (*overrides)[i], op, "a per-instance patch", kOverrideKeys);
      }
    }
    prefabStack_.push_back(prefabName);
    // Kept to restore the note after the loop. A failure skips the restore and the pop below, but
    // it also ends the build.
    const std::string outerNote = ctx_.note;
    for (int i = 0; i < count; ++i) {
      // The use comes first and the instance's own override second, so the override wins where
      // both set something.
      std::vector<Layer> patches{{&use, path}};
      if (overrides && static_cast<std::size_t>(i) < overrides->size())
        patches.push_back({&(*overrides)[static_cast<std::size_t>(i)],
                           indexPath(ovPath, static_cast<std::size_t>(i))});
      // The innermost use comes first and the outer ones follow, so a failure in nested prefabs
      // shows the whole chain of uses.
      ctx_.note = " (in instance " + std::to_string(i) + " of prefab " + inQuotes(prefabName) +
                  " used at " + path + ")" + outerNote;
      buildObject(*found->second.spec, found->second.path, parent, patches, i);
    }
    ctx_.note = outerNote;
    prefabStack_.pop_back();
  }

  // Puts the instance number in place of every "{i}": "{i}_{i}" with index 7 becomes "7_7". The
  // search goes on behind the inserted digits.
  static void replaceIndex(std::string& name, int index) {
    const std::string i = std::to_string(index);
    for (std::size_t at = name.find("{i}"); at != std::string::npos;
         at = name.find("{i}", at + i.size()))
      name.replace(at, 3, i);
  }

  // Creates one object from a base spec and its patches, then its components, then its children,
  // which lead back here through buildSpec. A patch changes this object and not the objects below
  // it.
  void buildObject(const Json& base, const std::string& basePath, GameObject* parent,
                   const std::vector<Layer>& patches, int index) {
    checkKeys(ctx_, base, basePath, "an object", kObjectKeys);
    std::vector<Layer> layers{{&base, basePath}};
    layers.insert(layers.end(), patches.begin(), patches.end());

    // The name is settled before the other properties because createObject needs it. namePath
    // follows the layer that supplied it, so a bad name is reported where it was written.
    std::string name = "GameObject";
    std::string namePath = basePath;
    for (const Layer& l : layers)
      if (l.spec->contains("name")) {
        namePath = keyPath(l.path, "name");
        name = load::readString(ctx_, (*l.spec)["name"], namePath);
      }
    if (index >= 0) replaceIndex(name, index);
    // Tested after the index has been filled in. These names mean something else to the reference
    // walk, so an object carrying one could not be reached by its path.
    if (name.find('/') != std::string::npos || name == "." || name == ".." || name == "*")
      ctx_.fail(namePath, "the object name " + inQuotes(name) +
                              " cannot be used in paths (no \"/\", and not \".\", \"..\" or "
                              "\"*\")");
    // Prefabs placed inside prefabs can nest objects deeper than the text does; the build
    // recurses per level, so the depth is bounded here too.
    int depth = 1;
    // Counts the object and its ancestors: a root has depth 1, its child 2.
    for (const Transform* t = parent ? &parent->transform() : nullptr; t; t = t->parent()) ++depth;
    if (depth > kSceneMaxDepth)
      ctx_.fail(basePath, "objects are nested deeper than " + std::to_string(kSceneMaxDepth) +
                              " levels (prefab instances included)");
    // Tested before creation, so the limit itself can be reached but not passed. Objects that
    // setup.prepare put into the scene may count towards it too.
    if (ctx_.scene.objectCount() >= kSceneMaxObjects)
      ctx_.fail(basePath,
                "the scene would hold more than " + std::to_string(kSceneMaxObjects) + " objects");

    GameObject& obj = ctx_.scene.createObject(name, parent);
    // The layers are applied in order, so a later value replaces an earlier one and whatever a
    // patch leaves out keeps the prefab's value.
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

    // The value pass of these components runs before the children exist, which is one reason why
    // references have to wait for resolveReferences.
    buildComponents(obj, layers);

    if (base.contains("children")) {
      const std::string cp = keyPath(basePath, "children");
      const Json& children = expectArray(ctx_, base["children"], cp, "the object's children");
      for (std::size_t i = 0; i < children.size(); ++i)
        buildSpec(children[i], indexPath(cp, i), &obj);
    }
  }

  // Sets the parts that are given and leaves the others. A patch with just "position" therefore
  // keeps the prefab's rotation and scale.
  void readTransform(GameObject& obj, const Json& t, const std::string& p) {
    expectObject(ctx_, t, p, "a transform {\"position\", \"rotation\", \"scale\"}");
    checkKeys(ctx_, t, p, "a transform", kTransformKeys);
    Transform& tr = obj.transform();
    if (t.contains("position"))
      tr.setLocalPosition(load::readVec3(ctx_, t["position"], keyPath(p, "position")));
    if (t.contains("rotation"))
      tr.setLocalEulerAngles(load::readVec3(ctx_, t["rotation"], keyPath(p, "rotation")));
    if (t.contains("scale"))
      tr.setLocalScale(load::readVec3(ctx_, t["scale"], keyPath(p, "scale")));
  }

  // A component not yet attached to its object. It waits here until the layers have merged their
  // fields into it.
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
    // Entries carry no name of their own, so a patch finds its component by type. None or several
    // of that type is a failure, since the target would be a guess.
    if (patch) {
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
      // Counts across the whole document, with the new component included. Patches add nothing to
      // the count.
      if (++components_ > kSceneMaxComponents)
        ctx_.fail(cp, "the scene would hold more than " + std::to_string(kSceneMaxComponents) +
                          " components");
      made.push_back(NewComponent{std::move(comp), type, {}});
      // The address stays good for the rest of this call because nothing more is pushed to made
      // before it returns.
      target = &made.back();
    }
    if (c.contains("enabled"))
      target->comp->setEnabled(load::readBool(ctx_, c["enabled"], keyPath(cp, "enabled")));
    if (c.contains("fields")) {
      const std::string fp = keyPath(cp, "fields");
      const Json& f = expectObject(ctx_, c["fields"], fp, "the component's fields");
      // Fields merge one by one: a patch replaces the source of a field it names and leaves the
      // others. The stored path is the patch's own, so a bad value is reported at the override and
      // not at the prefab.
      for (auto it = f.begin(); it != f.end(); ++it)
        target->fields[it.key()] = FieldSource{&it.value(), keyPath(fp, it.key()), false};
    }
  }

  void buildComponents(GameObject& obj, const std::vector<Layer>& layers) {
    std::vector<NewComponent> made;
    for (std::size_t li = 0; li < layers.size(); ++li) {
      const Layer& l = layers[li];
      if (!l.spec->contains("components")) continue;
      const std::string cp = keyPath(l.path, "components");
      const Json& list = expectArray(ctx_, (*l.spec)["components"], cp, "the object's components");
      // Layer 0 is the base spec and creates components; entries of later layers can only change
      // those.
      for (std::size_t i = 0; i < list.size(); ++i)
        readComponentEntry(list[i], indexPath(cp, i), made, li > 0);
    }
    // Starts once the layers are merged, so describe() sees the final field sources and a value
    // that was overridden is not read.
    for (NewComponent& m : made) {
      Component& c = obj.addComponent(std::move(m.comp));
      const std::string what = "component type " + m.type;
      FieldReader r(ctx_, FieldReader::Pass::Values, m.fields, obj, what);
      r.setSelf(&c);
      c.describe(r);
      // Must follow describe(), which is what asks the reader for the fields.
      r.checkAllUsed();
      // The fields are moved away only now, since the reader above was given m.fields and has to
      // be finished with them first.
      pending_.push_back(Pending{&c, &obj, std::move(m.fields), what, ctx_.note});
    }
  }

  // Describes the components once more, in the order they were built, this time to fill in
  // references. By now every object of the document exists, so forward references and those
  // between prefab instances can be found.
  void resolveReferences() {
    for (Pending& p : pending_) {
      // Brings back the note from build time, so a dangling reference inside an instance still
      // tells which instance it is.
      ctx_.note = p.note;
      FieldReader r(ctx_, FieldReader::Pass::References, p.fields, *p.owner, p.what);
      r.setSelf(p.comp);
      p.comp->describe(r);
    }
    ctx_.note.clear();
  }

  LoadContext ctx_;
  const Json& doc_;
  std::string sceneDir_;
  std::map<std::string, Prefab, std::less<>> prefabs_;
  std::vector<std::string> prefabStack_;
  std::vector<Pending> pending_;
  std::size_t components_ = 0;
};

}  // namespace

// Parses and builds within one try block, so exceptions from the build, from setup.prepare and
// from awake() come back as an Error too. The file name serves for messages and as the base for
// picture paths.
Result<std::unique_ptr<Scene>> loadSceneText(std::string_view text, std::string_view fileName,
                                             const SceneSetup& setup) {
  if (text.size() > setup.maxBytes)
    return makeError(fileName, "",
                     "the file is too large (" + std::to_string(text.size()) +
                         " bytes; the limit is " + std::to_string(setup.maxBytes) + ")");
  try {
    // Declared outside the builder because SceneBuilder keeps pointers into it until its run() has
    // returned.
    Json doc;
    DomBuilder builder(doc);
    const bool parsed =
        Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json);
    // Looked at before parsed: an event refused by DomBuilder also makes sax_parse return false
    // and would otherwise be reported as invalid JSON.
    if (builder.failure) return makeError(fileName, builder.failure->path, builder.failure->reason);
    if (!parsed || builder.parseError) {
      // The parser stops just after the byte it could not take.
      const auto [line, column] = lineAndColumn(text, builder.errorAt ? builder.errorAt - 1 : 0);
      return makeError(fileName,
                       "line " + std::to_string(line) + ", column " + std::to_string(column),
                       "not valid JSON: " + builder.parseError.value_or("unreadable text"));
    }

    auto scene = std::make_unique<Scene>(setup.seed);
    // Runs on the scene before anything from the document is added, so the build finds what it set
    // up.
    if (setup.prepare) setup.prepare(*scene);
    // For a name without a folder the base is empty, and picture paths are then taken from the
    // working directory.
    SceneBuilder(*scene, doc, std::filesystem::path(std::string(fileName)).parent_path().string())
        .run();
    // Has to wait for run(), which sets the references at its very end.
    scene->awake();
    return scene;
  } catch (const LoadFailure& f) {
    return makeError(fileName, f.path, f.reason);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler must stand before the general one.
    return makeError(fileName, "", "out of memory while loading the scene");
  } catch (const std::exception& e) {
    return makeError(fileName, "", std::string("the scene could not be loaded: ") + e.what());
  }
}

Result<std::unique_ptr<Scene>> loadSceneFile(const std::string& path, const SceneSetup& setup) {
  std::error_code ec;
  // Opening a directory as a stream succeeds on some platforms, hence the separate test. With ec
  // the call does not throw; a path that does not exist gives false and fails at the open below.
  if (std::filesystem::is_directory(path, ec))
    return makeError(path, "", "cannot read the file: it is a directory");
  // Cleared so that an older error is not taken for the reason why the open failed.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Copied at once, because building the message may change errno.
    const int e = errno;
    return makeError(
        path, "",
        std::string("cannot read the file: ") + (e ? std::strerror(e) : "it cannot be opened"));
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg() gives -1 on failure, as for a stream that cannot seek. Ruling that out also makes the
  // unsigned cast below keep its value.
  if (size < 0) return makeError(path, "", "cannot read the file: its size is unknown");
  // loadSceneText has the same limit, but here it applies before memory for the text is allocated.
  if (static_cast<std::uint64_t>(size) > setup.maxBytes)
    return makeError(path, "",
                     "the file is too large (" + std::to_string(size) + " bytes; the limit is " +
                         std::to_string(setup.maxBytes) + ")");
  in.seekg(0, std::ios::beg);
  std::string text(static_cast<std::size_t>(size), '\0');
  // An empty file skips the read and goes on as empty text, which the parser then reports as
  // invalid JSON.
  if (size > 0 && !in.read(text.data(), size))
    return makeError(path, "", "cannot read the file: reading failed");
  return loadSceneText(text, path, setup);
}

}  // namespace eng
