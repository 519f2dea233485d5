#include "engine/load/detail/WorkLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/load/SceneLoader.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel.h"

namespace eng::load {

namespace {

// Where `name` was written, else where the next of `others` was; the component's first
// authored field when none of them was (the defaults are always within the limits).
std::string placeOf(const FieldMap& fields, std::initializer_list<const char*> names) {
  for (const char* n : names)
    for (const auto& [key, source] : fields)
      if (key == n) return source.path();
  return fields.begin() == fields.end() ? std::string("$") : fields.begin()->second.path();
}

std::string seconds(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", v);
  return buf;
}

std::string number(double v) {
  if (!std::isfinite(v) || v > 1e15) return "more than 10^15";
  return std::to_string(static_cast<long long>(v));
}

// Characters as the text layout sees them: UTF-8 sequences.
std::size_t charCount(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

}  // namespace

double recipeVoiceSamples(const SoundRecipe& r) {
  double pattern = 0.0;
  for (const SynthNote& n : r.notes)
    pattern = std::max(pattern, static_cast<double>(n.start) + static_cast<double>(n.duration));
  const double period = r.period > 0.f ? static_cast<double>(r.period) : pattern;
  const int repeats = std::max(1, r.repeat);
  const double length =
      r.duration > 0.f ? static_cast<double>(r.duration) : (repeats - 1) * period + pattern;
  double total = 0.0;
  for (const SynthNote& n : r.notes) {
    const double start = n.start;
    if (start >= length) continue;
    // The repeats whose copy of this note begins inside the clip (all of them when there is no
    // period to spread them).
    double sounded = repeats;
    if (period > 0.0) sounded = std::min<double>(repeats, std::ceil((length - start) / period));
    const double voices = n.chord.empty() ? 1.0 : static_cast<double>(n.chord.size());
    total += sounded * voices * std::min(static_cast<double>(n.duration), length) * r.sampleRate;
  }
  return total;
}

void checkWorkLimits(const LoadContext& ctx, const Component& c, const FieldMap& fields) {
  if (const auto* fx = dynamic_cast<const ParticleEffect*>(&c)) {
    if (fx->count > kSceneMaxParticles)
      ctx.fail(placeOf(fields, {"count"}), "at most " + number(kSceneMaxParticles) +
                                               " particles, got " + std::to_string(fx->count));
    if (fx->loop && fx->count > 0 && fx->lifetime > 0.f) {
      const double period = fx->duration > 0.f ? static_cast<double>(fx->duration) : 1.0;
      const double alive = fx->count * (std::ceil(fx->lifetime / period) + 2.0);
      if (!(alive <= kSceneMaxParticles))
        ctx.fail(placeOf(fields, {"lifetime", "duration", "count"}),
                 "a loop of " + std::to_string(fx->count) + " particles every " + seconds(period) +
                     " that live " + seconds(fx->lifetime) + " keeps " + number(alive) +
                     " alive; the limit is " + number(kSceneMaxParticles));
    }
  }
  if (const auto* label = dynamic_cast<const TextLabel*>(&c)) {
    // Bytes too, so that a run of stray continuation bytes cannot slip past the count.
    const std::size_t n = std::max(charCount(label->text), label->text.size() / 4);
    if (n > kSceneMaxLabelChars)
      ctx.fail(placeOf(fields, {"text"}), "a text of " + std::to_string(n) +
                                              " characters; the limit is " +
                                              std::to_string(kSceneMaxLabelChars));
  }
  if (const auto* model = dynamic_cast<const Model*>(&c)) {
    if (model->parts.size() > kSceneMaxModelParts)
      ctx.fail(placeOf(fields, {"parts"}), "a model of " + std::to_string(model->parts.size()) +
                                               " parts; the limit is " +
                                               std::to_string(kSceneMaxModelParts));
  }
}

}  // namespace eng::load
