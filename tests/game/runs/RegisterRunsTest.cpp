#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Describe.h"
#include "game/runs/CarManager.h"
#include "game/runs/RegisterRuns.h"
#include "game/runs/Unit.h"
#include "tests/support/DescribeNames.h"
#include "tests/support/TestScene.h"

namespace {

using Names = test::DescribeNames;

struct DescribeCase {
  const char* type;
  std::vector<std::string> fields;
  std::vector<std::string> methods;
};
void PrintTo(const DescribeCase& c, std::ostream* os) {
  *os << c.type;
}

class RunsDescribeTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(RunsDescribeTest, RegisteredWithItsAuthoredFieldsInDeclaredOrder) {
  const DescribeCase& c = GetParam();
  game::registerRunsComponents();
  game::registerRunsComponents();  // idempotent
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
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunsDescribeTest,
    ::testing::Values(
        DescribeCase{"CarManager",
                     {"root", "lvl", "display", "money", "NotiMoneyCollected", "NotiMoneyDispensed",
                      "InGameAvailable", "InUse", "Damaged", "CarMoveingTime", "HumanMoveingTime",
                      "BikeMoveingTime", "speedMultiplayer", "current"},
                     {"ShootCar", "ReadyAllCars"}},
        DescribeCase{"CarUnit",
                     {"carParent", "Car", "Human", "Bike", "current", "colorName", "ac", "used",
                      "MoneyCollected"},
                     {"DisappeatUnit", "BlastItUp", "ResetCarAfterHit"}},
        DescribeCase{
            "Unit",
            {"parent", "SourceAudio", "MoneySpill", "moneyFlush", "HitFlash", "AfterHitSmoke",
             "MoneySpreadEffect", "CarMesh", "shadow", "cashStash", "rgbd", "selfPlayer", "col",
             "EngineName", "HitSound", "haveAnimator", "anim"},
            {"PlayerHitSelf"}},
        DescribeCase{"SelfDestructor", {"afterHit", "parent"}, {}},
        DescribeCase{"MoneyManager",
                     {"root", "InGameMoney", "MoneyInUse", "Left", "Right", "Top", "Bottum"},
                     {"MoneyCollected", "RemoveMoney"}},
        DescribeCase{"MoneyUnit", {"moneyMang", "rgbd"}, {"MoneyRemoveInstant"}}),
    [](const auto& row) { return std::string(row.param.type); });

TEST(RunsDefaults, AuthoredDefaults) {
  game::registerRunsComponents();
  auto& reg = eng::ComponentRegistry::instance();
  auto cm = reg.create("CarManager");
  auto* cars = dynamic_cast<game::CarManager*>(cm.get());
  ASSERT_NE(cars, nullptr);
  EXPECT_FLOAT_EQ(cars->CarMoveingTime, 0.06f);
  EXPECT_FLOAT_EQ(cars->HumanMoveingTime, 0.1f);
  EXPECT_FLOAT_EQ(cars->BikeMoveingTime, 0.065f);
  EXPECT_FLOAT_EQ(cars->speedMultiplayer, 1.f);
  auto u = reg.create("Unit");
  EXPECT_EQ(dynamic_cast<game::Unit*>(u.get())->HitSound, "MetalHit");
}

}  // namespace
