/*
 * Checks the text of one state trace line. A sample component with a field of each kind names its
 * fields through describe, traceState walks them, and the resulting JSON is read back from a trace
 * kept in memory. The component type is registered first, and its registered name appears in the
 * line.
 */
#include <gtest/gtest.h>

#include <span>
#include <string_view>

#include "engine/core/Trace.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Describe.h"
#include "engine/scene/StateTrace.h"
#include "tests/support/TestScene.h"

namespace {

// The values index kModeNames, so both must keep the same order: Angry is 1 and is written as
// "Angry".
enum class Mode { Calm = 0, Angry = 1 };
constexpr std::string_view kModeNames[] = {"Calm", "Angry"};
// The argument only selects the overload by type. The span refers to an array with static
// lifetime, so it stays valid after the return.
std::span<const std::string_view> enumNames(Mode) {
  return kModeNames;
}

struct Sample : eng::ComponentT<Sample> {
  bool flag = true;
  int count = 3;
  float speed = 0.5f;
  // The inner quotes check that strings are escaped in the output.
  std::string label = "he said \"go\"";
  Mode mode = Mode::Angry;
  eng::Vec3 where{1, 2, 3};
  eng::Color tint{0, 0.5f, 1, 1};
  eng::GameObject* target = nullptr;
  eng::Transform* none = nullptr;
  std::vector<eng::GameObject*> pool;
  eng::Curve curve = eng::Curve::linear();
  // The order of these calls is the order of the keys in the traced line.
  void describe(eng::Describe& d) override {
    d.field("flag", flag);
    d.field("count", count);
    d.field("speed", speed);
    d.field("label", label);
    d.field("mode", mode);
    d.field("where", where);
    d.field("tint", tint);
    d.field("target", target);
    d.field("none", none);
    d.field("pool", pool);
    // Described like the others but absent from the expected line: a curve is not written to the
    // trace.
    d.field("curve", curve);
  }
};

TEST(StateTrace, WritesEveryPlainFieldThroughReflection) {
  eng::ComponentRegistry::instance().add<Sample>("Sample");
  test::TestScene ts;
  // Keeps the lines in memory, where lines() below can read them.
  ts.scene.trace().toMemory();
  auto& parent = ts.make("Level");
  auto& s = ts.make("Thing", &parent).addComponent<Sample>();
  s.target = &parent;
  s.pool = {&parent, &parent};
  eng::traceState(ts.scene.trace(), s);
  ASSERT_EQ(ts.scene.trace().lines().size(), 1u);
  // An object pointer is written as its scene path, a null pointer as null, and a list of objects
  // only as its length, here 2.
  EXPECT_EQ(ts.scene.trace().lines()[0],
            R"({"t":0,"f":0,"ev":"state","object":"/Level/Thing","type":"Sample","flag":true,)"
            R"("count":3,"speed":0.5,"label":"he said \"go\"","mode":"Angry","where":[1,2,3],)"
            R"("tint":[0,0.5,1,1],"target":"/Level","none":null,"pool":2})");
}

}  // namespace
