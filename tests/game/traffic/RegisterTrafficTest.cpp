/*
 * Checks that traffic components can be created by name from the registry and describe exactly the
 * expected fields and methods. One parameterised test runs per table row: it registers the
 * components, attaches a new instance to a scene object, and has a name collector passed to
 * describe(). The collected names are then compared with the row, and a clone is checked for its
 * type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Describe.h"
#include "game/traffic/RegisterTraffic.h"
#include "tests/support/DescribeNames.h"
#include "tests/support/TestScene.h"

namespace {

using Names = test::DescribeNames;

struct DescribeCase {
  const char* type;
  // Compared as whole vectors, so a missing, extra or reordered name fails the row; CopCar expects
  // one field and an empty method list.
  std::vector<std::string> fields;
  std::vector<std::string> methods;
};

class TrafficDescribeTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(TrafficDescribeTest, RegisteredWithItsAuthoredFieldsInDeclaredOrder) {
  const DescribeCase& c = GetParam();
  game::registerTrafficComponents();
  game::registerTrafficComponents();  // idempotent
  auto& reg = eng::ComponentRegistry::instance();
  ASSERT_TRUE(reg.has(c.type));
  test::TestScene ts;
  auto& o = ts.make("o");
  auto& comp = o.addComponent(reg.create(c.type));
  EXPECT_STREQ(comp.typeName(), c.type);
  Names n;
  n.setSelf(&comp);
  comp.describe(n);
  EXPECT_EQ(n.fields, c.fields);
  EXPECT_EQ(n.methods, c.methods);
  // Cloning keeps the type (pooled vehicles and pedestrians come from prefabs).
  auto copy = comp.clone();
  // Fatal on null, because the next check dereferences the copy.
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(reg.nameOf(*copy), c.type);
}

// Each row's type also becomes its test name suffix, so it must be unique and use only characters
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Table, TrafficDescribeTest,
    ::testing::Values(
        DescribeCase{"TraficManager",
                     {"root", "light", "CopsInGame", "CopsInUse", "TaxiInGame", "TaxiInUse",
                      "HeavyVehicleInGame", "HeavyVehicleInUse", "TrainInGame", "TrainInUse"},
                     {"StopTrafic"}},
        DescribeCase{"CopCar", {"SourceAudio"}, {}}, DescribeCase{"TaxiCar", {"SourceAudio"}, {}},
        DescribeCase{"TrainUnit", {"SourceAudio"}, {}},
        DescribeCase{"HumanManager",
                     {"root", "InGameHuman", "HumanInUse", "HumanStartPoints"},
                     {"ForceRemoveHumans", "ReportAnger", "ReportSatisfaction"}},
        DescribeCase{"HumanUnit", {"mang", "stars", "HumanMesh", "currencyIcon"}, {"forceRemove"}}),
    [](const auto& row) { return std::string(row.param.type); });

}  // namespace
