// Content that would ask a run for unbounded work (synthesis, particles, text layout, model
// parts) is refused at load, naming the field that asks for it; content at the limits loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"

namespace {

struct LimitCase {
  std::string name;
  std::string text;
  std::string path;    // the place the message must name; empty: the scene loads
  std::string reason;  // a part of what it must say
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c) {
  return os << c.name;
}

std::string repeat(const std::string& s, std::size_t n, const char* sep = ", ") {
  std::string out;
  for (std::size_t k = 0; k < n; ++k) out += (k ? sep : "") + s;
  return out;
}

std::string scene(const std::string& objects, const std::string& sections = "") {
  return R"({"format": 1, )" + (sections.empty() ? "" : sections + ", ") + R"("objects": [)" +
         objects + "]}";
}

// objects[0] carries one component of `type` with these fields.
std::string one(const std::string& type, const std::string& fields) {
  return scene(R"({"name": "A", "components": [{"type": ")" + type + R"(", "fields": {)" + fields +
               "}}]}");
}
const std::string F = "$.objects[0].components[0].fields.";

std::string sounds(const std::string& entries) {
  return scene("", R"("sounds": {)" + entries + "}");
}

// n recipes of one note of `seconds` with an eight-voice chord at 48 kHz.
std::string chordRecipes(int n, double seconds) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ", ";
    s += "\"s" + std::to_string(i) + R"(": {"sampleRate": 48000, "notes": [{"duration": )" +
         std::to_string(seconds) + R"(, "chord": [0, 1, 2, 3, 4, 5, 6, 7]}]})";
  }
  return sounds(s);
}

std::string parts(std::size_t n) {
  return one("Model", R"("parts": [)" + repeat(R"({"shape": "Box"})", n) + "]");
}

std::vector<LimitCase> cases() {
  const std::string widest = R"({"duration": 120, "chord": [0, 1, 2, 3, 4, 5, 6, 7]})";
  return {
      // Sound recipes: the synthesiser's work, not only the samples the clip holds.
      {"RecipeAtEveryLimitOfItsValues",
       sounds(R"("Big": {"sampleRate": 48000, "notes": [)" + repeat(widest, 4096) + "]}"),
       "$.sounds.Big", "ask for 188743680000 voice samples"},
      {"RecipeRepeatedFarTooOften",
       sounds(R"("Loop": {"sampleRate": 48000, "repeat": 10000, "period": 0.01,
                 "notes": [{"duration": 0.5}]})"),
       "$.sounds.Loop", "the limit is 33554432"},
      {"RecipesOverTheScenesWorkTogether", chordRecipes(5, 80.0), "$.sounds.s4",
       "would ask for more than 134217728 voice samples together"},
      {"RecipesWithinTheScenesWork", chordRecipes(4, 80.0), "", ""},

      // Particles alive at once.
      {"ParticleCountHuge", one("ParticleEffect", R"("count": 2147483647)"), F + "count",
       "at most 10000 particles, got 2147483647"},
      {"ParticleLoopLivingForever", one("ParticleEffect", R"("loop": true, "lifetime": 3.4e38)"),
       F + "lifetime", "alive; the limit is 10000"},
      {"ParticleLoopOfTinyPeriod",
       one("ParticleEffect", R"("loop": true, "count": 100, "duration": 0.0001)"), F + "duration",
       "alive; the limit is 10000"},
      {"ParticleBurstAtTheLimit", one("ParticleEffect", R"("count": 10000)"), "", ""},
      {"ParticleBurstLivingLong", one("ParticleEffect", R"("lifetime": 3.4e38)"), "", ""},
      {"ParticleOverThroughAPrefabOverride",
       scene(R"({"prefab": "P", "count": 2, "overrides": [{}, {"components": [
                {"type": "ParticleEffect", "fields": {"count": 20000}}]}]})",
             R"("prefabs": {"P": {"components": [{"type": "ParticleEffect"}]}})"),
       "$.objects[0].overrides[1].components[0].fields.count", "at most 10000 particles"},

      // Text of one label, UI or world.
      {"UiLabelOfAMegabyte", one("UiText", R"("text": ")" + std::string(1 << 20, 'x') + "\""),
       F + "text", "a text of 1048576 characters; the limit is 4096"},
      {"WorldLabelOverTheLimit",
       one("WorldTextLabel", R"("text": ")" + std::string(4097, 'x') + "\""), F + "text",
       "a text of 4097 characters"},
      {"LabelAtTheLimitInTwoByteCharacters",
       one("UiTextLabel", R"("text": ")" + repeat("\xC3\xA9", 4096, "") + "\""), "", ""},

      // Parts of one model.
      {"ModelOfAHundredThousandParts", parts(100000), F + "parts",
       "a model of 100000 parts; the limit is 1024"},
      {"ModelOverTheLimit", parts(1025), F + "parts", "a model of 1025 parts"},
      {"ModelAtTheLimit", parts(1024), "", ""},
  };
}

class SceneLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SceneLimitTest, RefusesWorkBeyondTheLimitAtItsField) {
  eng::registerEngineComponents();
  const LimitCase& c = GetParam();
  auto r = eng::loadSceneText(c.text, "big.json");
  if (c.path.empty()) {
    EXPECT_TRUE(r.ok()) << r.error().message;
    return;
  }
  ASSERT_FALSE(r.ok());
  const std::string& m = r.error().message;
  EXPECT_EQ(m.find('\n'), std::string::npos) << m;
  const std::string head = "big.json: " + c.path + ": ";
  EXPECT_EQ(m.rfind(head, 0), 0u) << m;
  EXPECT_NE(m.find(c.reason, head.size()), std::string::npos) << m;
}

INSTANTIATE_TEST_SUITE_P(Table, SceneLimitTest, ::testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
