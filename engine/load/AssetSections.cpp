/*
 * Turns the curves, sounds, materials and images of a scene's JSON into engine objects. Each
 * reader walks one section, builds a path such as "$.sounds" plus the entry's key for its
 * messages, checks the entry and stores the result through the shared LoadContext. Curves go into
 * ctx.curves; the others go into the scene's assets, with their names also listed by kind in
 * ctx.assetNames. Sounds take the longest way: parse, validate, charge against the work and memory
 * budgets, then create a clip whose samples are synthesised later. Code after a failed check
 * relies on ctx.fail not returning.
 */
#include "engine/load/detail/AssetSections.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/audio/SoundClip.h"
#include "engine/audio/Synth.h"
#include "engine/load/SceneLoader.h"
#include "engine/load/detail/LoadMessages.h"
#include "engine/load/detail/WorkLimits.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteImage.h"
#include "engine/scene/Scene.h"

namespace eng::load {

namespace {

// The keys handed to checkKeys. A new recipe field needs its name here as well as a read in
// readRecipe.
const std::vector<std::string_view> kRecipeKeys = {"sampleRate", "duration", "gain", "repeat",
                                                   "period",     "loop",     "notes"};
const std::vector<std::string_view> kNoteKeys = {
    "wave",   "start",    "duration",    "startHz",   "endHz",        "volume", "attack",
    "decay",  "sustain",  "release",     "vibratoHz", "vibratoDepth", "noise",  "duty",
    "filter", "cutoffHz", "cutoffEndHz", "resonance", "chord"};
// Indexed by the values of SynthNote::Wave: a match at position 2, "Saw", is cast straight to the
// enum. The order must follow the declaration, and the error text in readRecipe repeats the names
// by hand.
constexpr std::string_view kWaveNames[] = {"Sine",  "Square", "Saw",  "Triangle",
                                           "Noise", "Pink",   "Brown"};
// Same rule as the wave names: position is the value of SynthNote::Filter.
constexpr std::string_view kFilterNames[] = {"None", "LowPass", "HighPass", "BandPass"};

// The clip's length as the synthesiser will make it, for the memory budget.
double recipeLength(const SoundRecipe& r) {
  // An explicit duration wins, even when the notes end sooner or later.
  if (r.duration > 0.f) return r.duration;
  double pattern = 0.0;
  for (const SynthNote& n : r.notes)
    pattern = std::max(pattern, static_cast<double>(n.start) + static_cast<double>(n.duration));
  const double period = r.period > 0.f ? r.period : pattern;
  // The last repeat counts its whole pattern, not just a period. Notes ending at 0.5 s and 0.8 s
  // with repeat 3 give 2 x 0.8 + 0.8 = 2.4 s; with a period of 0.5 s they give 2 x 0.5 + 0.8 = 1.8
  // s.
  return std::max(0, r.repeat - 1) * period + pattern;
}

// Fills a recipe from JSON, checking structure, names and list sizes only. Numeric ranges are left
// to validateRecipe, so the result must pass through it before its numbers are used.
SoundRecipe readRecipe(const LoadContext& ctx, const Json& v, const std::string& p) {
  expectObject(ctx, v, p, "a sound recipe {\"notes\": [...], ...}");
  checkKeys(ctx, v, p, "a sound recipe", kRecipeKeys);
  SoundRecipe r;
  // A missing key leaves `out` alone, so the defaults stay in one place, the member initialisers
  // of SoundRecipe and SynthNote.
  auto num = [&](const Json& o, const std::string& op, const char* k, float& out) {
    if (!o.contains(k)) return;
    const Json& x = o[k];
    const std::optional<float> f = floatValue(x);  // the path only for a message
    out = f ? *f : readFloat(ctx, x, keyPath(op, k));
  };
  auto integer = [&](const Json& o, const std::string& op, const char* k, int& out) {
    if (o.contains(k)) out = readInt(ctx, o[k], keyPath(op, k));
  };
  integer(v, p, "sampleRate", r.sampleRate);
  num(v, p, "duration", r.duration);
  num(v, p, "gain", r.gain);
  integer(v, p, "repeat", r.repeat);
  num(v, p, "period", r.period);
  if (v.contains("loop")) r.loop = readBool(ctx, v["loop"], keyPath(p, "loop"));
  if (v.contains("notes")) {
    const std::string np = keyPath(p, "notes");
    const Json& notes = expectArray(ctx, v["notes"], np, "the recipe's notes");
    // Tested before the reserve, so an oversized list is refused before memory is set aside for
    // its notes.
    if (notes.size() > kSceneMaxListItems)
      ctx.fail(np, "too many notes (" + std::to_string(notes.size()) + ")");
    r.notes.reserve(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
      const std::string q = indexPath(np, i);
      const Json& n = expectObject(ctx, notes[i], q, "a note {\"wave\": ..., ...}");
      checkKeys(ctx, n, q, "a note", kNoteKeys);
      SynthNote note;
      if (n.contains("wave")) {
        const std::string w = readString(ctx, n["wave"], keyPath(q, "wave"));
        bool found = false;
        for (std::size_t k = 0; k < std::size(kWaveNames); ++k)
          if (kWaveNames[k] == w) {
            note.wave = static_cast<SynthNote::Wave>(k);
            found = true;
          }
        if (!found)
          ctx.fail(keyPath(q, "wave"), "unknown wave " + inQuotes(w) +
                                           ": expected one of {Sine, Square, Saw, Triangle, "
                                           "Noise, Pink, Brown}");
      }
      if (n.contains("filter")) {
        const std::string f = readString(ctx, n["filter"], keyPath(q, "filter"));
        bool found = false;
        for (std::size_t k = 0; k < std::size(kFilterNames); ++k)
          if (kFilterNames[k] == f) {
            note.filter = static_cast<SynthNote::Filter>(k);
            found = true;
          }
        if (!found)
          ctx.fail(keyPath(q, "filter"),
                   "unknown filter " + inQuotes(f) +
                       ": expected one of {None, LowPass, HighPass, BandPass}");
      }
      if (n.contains("chord")) {
        const std::string cp = keyPath(q, "chord");
        const Json& chord = expectArray(ctx, n["chord"], cp, "intervals in semitones");
        // The same limit of 8 that validateRecipe documents, applied before the values are copied.
        // An empty array passes and means one voice at interval 0.
        if (chord.size() > 8) ctx.fail(cp, "bad sound recipe: at most 8 voices");
        for (std::size_t k = 0; k < chord.size(); ++k)
          note.chord.push_back(readFloat(ctx, chord[k], indexPath(cp, k)));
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
      num(n, q, "cutoffHz", note.cutoffHz);
      num(n, q, "cutoffEndHz", note.cutoffEndHz);
      num(n, q, "resonance", note.resonance);
      r.notes.push_back(std::move(note));
    }
  }
  return r;
}

}  // namespace

void readCurves(LoadContext& ctx, const Json& s) {
  for (auto it = s.begin(); it != s.end(); ++it) {
    const std::string p = keyPath("$.curves", it.key());
    // These are the names of Curve's ready-made shapes; refusing them keeps a scene from giving
    // one name two meanings.
    if (it.key() == "linear" || it.key() == "easeIn" || it.key() == "easeOut" ||
        it.key() == "easeInOut")
      ctx.fail(p, "the curve name " + inQuotes(it.key()) + " is built in; choose another name");
    ctx.curves.emplace(it.key(), readCurve(ctx, it.value(), p, false));
  }
}

// Both totals run across the whole section, so a scene-wide limit is reported against the sound
// that crosses it, not necessarily the largest one. Validation comes first because the budget sums
// below use the recipe's numbers.
void readSounds(LoadContext& ctx, const Json& s) {
  std::size_t samples = 0;
  double voiceSamples = 0.0;
  for (auto it = s.begin(); it != s.end(); ++it) {
    const std::string p = keyPath("$.sounds", it.key());
    SoundRecipe r = readRecipe(ctx, it.value(), p);
    if (std::string why = validateRecipe(r); !why.empty()) {
      // "notes[2].duration: must be > 0" names a place inside the recipe.
      const std::size_t colon = why.find(": ");
      // Only a prefix without spaces is taken as a place. In the example the colon is at 17 and
      // the first space at 18, so "notes[2].duration" joins the path and "must be > 0" becomes the
      // message. A sentence with a space before its colon is reported whole against the recipe.
      if (colon != std::string::npos && colon > 0 && why.find(' ') > colon) {
        const std::string inner = why.substr(0, colon);
        // A place starting with an index joins the path directly, as in "[2]"; a field name needs
        // a dot first.
        ctx.fail(p + (inner.front() == '[' ? "" : ".") + inner,
                 "bad sound recipe: " + why.substr(colon + 2));
      }
      ctx.fail(p, "bad sound recipe: " + why);
    }
    // The synthesiser's work grows with notes x voices x length x repeats, far past the
    // samples the clip holds: bound it per recipe and for the scene.
    const double work = recipeVoiceSamples(r);
    // Separate from the clip's length: many notes sounding together in a short clip cost much work
    // but hold few samples.
    if (work > kSceneMaxRecipeVoiceSamples)
      ctx.fail(p, "bad sound recipe: its notes ask for " + std::to_string(std::llround(work)) +
                      " voice samples (length x chord voices x repeats x sampleRate); the "
                      "limit is " +
                      std::to_string(std::llround(kSceneMaxRecipeVoiceSamples)));
    voiceSamples += work;
    if (voiceSamples > kSceneMaxVoiceSamples)
      ctx.fail(p, "the sounds of this scene would ask for more than " +
                      std::to_string(std::llround(kSceneMaxVoiceSamples)) +
                      " voice samples together");
    const double length = recipeLength(r);
    // Estimated before the clip is created, and in double so that a huge length cannot overflow an
    // integer. For example, 2 s at 22050 Hz adds 44100 samples.
    if (length * r.sampleRate + static_cast<double>(samples) >
        static_cast<double>(kSceneMaxSoundSamples))
      ctx.fail(p, "the sounds of this scene would hold more than " +
                      std::to_string(kSceneMaxSoundSamples) + " samples together");
    // Synthesised when first played: a run without sound output never spends the time.
    std::unique_ptr<SoundClip> clip = synthesizeLater(r);
    if (!clip) ctx.fail(p, "the sound could not be synthesised");
    // The clip's own count, not the estimate, is carried forward, and the limit is tested again
    // because rounding can make the two differ. The count is read before the clip is moved into
    // the assets.
    samples += clip->sampleCount();
    if (samples > kSceneMaxSoundSamples)
      ctx.fail(p, "the sounds of this scene would hold more than " +
                      std::to_string(kSceneMaxSoundSamples) + " samples together");
    ctx.scene.assets().add<SoundClip>(it.key(), std::move(clip));
    ctx.assetNames[SoundClip::kAssetKind].push_back(it.key());
  }
}

void readMaterials(LoadContext& ctx, const Json& s) {
  for (auto it = s.begin(); it != s.end(); ++it) {
    const std::string p = keyPath("$.materials", it.key());
    const Json& m = expectObject(ctx, it.value(), p, "a material {\"color\": ..., ...}");
    checkKeys(ctx, m, p, "a material", {"color", "colors"});
    auto mat = std::make_unique<Material>();
    if (m.contains("color")) mat->setColor(readColor(ctx, m["color"], keyPath(p, "color")));
    if (m.contains("colors")) {
      const std::string cp = keyPath(p, "colors");
      const Json& colors =
          expectObject(ctx, m["colors"], cp, "named colours {\"_Color\": ..., ...}");
      for (auto c = colors.begin(); c != colors.end(); ++c) {
        // "_Color" inside "colors" names the same main colour as "color". Either spelling works
        // alone; both together are refused, rather than letting the later one win.
        if (c.key() == "_Color" && m.contains("color"))
          ctx.fail(keyPath(cp, c.key()),
                   "the main colour is given twice (\"color\" and \"colors._Color\")");
        mat->setColor(c.key(), readColor(ctx, c.value(), keyPath(cp, c.key())));
      }
    }
    ctx.scene.assets().add<Material>(it.key(), std::move(mat));
    ctx.assetNames[Material::kAssetKind].push_back(it.key());
  }
}

namespace {

// One image: {"tint": colour, and either "shape": name (with "resolution": pixels) or
// "file": a picture's path relative to the scene file}.
std::unique_ptr<SpriteImage> readImage(const LoadContext& ctx, const Json& v,
                                       const std::string& p) {
  const Json& m = expectObject(ctx, v, p, "an image {\"tint\": ..., \"shape\" or \"file\": ...}");
  checkKeys(ctx, m, p, "an image", {"tint", "shape", "resolution", "file"});
  auto img = std::make_unique<SpriteImage>();
  if (m.contains("tint")) img->tint = readColor(ctx, m["tint"], keyPath(p, "tint"));
  // "resolution" belongs to generated shapes, so it is refused beside a file too. A tint goes with
  // either kind, and an image with none of these keys keeps SpriteImage's defaults.
  if (m.contains("file") && (m.contains("shape") || m.contains("resolution")))
    ctx.fail(p, "an image is either a \"file\" or a generated \"shape\", not both");
  if (m.contains("shape")) {
    const std::string name = readString(ctx, m["shape"], keyPath(p, "shape"));
    // On success the shape is written straight into the image.
    if (!shapeFromName(name, img->shape))
      ctx.fail(keyPath(p, "shape"),
               "unknown shape " + inQuotes(name) +
                   "; expected one of Square, Circle, RoundedRect, Triangle, Diamond, Ring, "
                   "Star, Banknote");
  }
  if (m.contains("resolution")) {
    const int r = readInt(ctx, m["resolution"], keyPath(p, "resolution"));
    // Bounds the side, and so the cost of a generated picture: 1024 x 1024 is 1048576 pixels.
    if (r < 1 || r > 1024)
      ctx.fail(keyPath(p, "resolution"),
               "expected a side of 1 to 1024 pixels, got " + std::to_string(r));
    img->resolution = r;
  }
  if (m.contains("file")) {
    const std::string file = readString(ctx, m["file"], keyPath(p, "file"));
    const std::filesystem::path full = std::filesystem::path(ctx.sceneDir) / file;
    // Pictures are loaded here, unlike sounds, so one that cannot be loaded stops the scene load
    // with the loader's own message instead of surfacing during play.
    auto pixels = loadImageFile(full.string());
    if (!pixels) ctx.fail(keyPath(p, "file"), pixels.error().message);
    img->setPixels(std::move(*pixels));
  }
  return img;
}

}  // namespace

void readImages(LoadContext& ctx, const Json& s) {
  for (auto it = s.begin(); it != s.end(); ++it) {
    const std::string p = keyPath("$.images", it.key());
    // readImage finishes before add is called, so an image that fails its checks is never
    // registered.
    ctx.scene.assets().add<SpriteImage>(it.key(), readImage(ctx, it.value(), p));
    ctx.assetNames[SpriteImage::kAssetKind].push_back(it.key());
  }
}

}  // namespace eng::load
