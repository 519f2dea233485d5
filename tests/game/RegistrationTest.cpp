// Every game component type: registered under its name (registration may run twice), with
// its authored fields and bindable methods in the order it declares them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Describe.h"
#include "game/GameComponents.h"
#include "tests/support/DescribeNames.h"
#include "tests/support/TestScene.h"

namespace {

// One row of the table below. The lists hold the exact names a component must report, so a row has
// to change together with the describe method of its component.
struct DescribeCase {
  const char* type;
  // Compared as a whole vector, so a missing, extra or swapped name fails the row. A new field
  // goes in at the position where the component reports it, not at the end of the list.
  std::vector<std::string> fields;
  // An empty list is a check too: the component must then report no methods at all.
  std::vector<std::string> methods;
  // Rows that leave out the fourth initializer get false and skip the clone check.
  bool cloned = false;  ///< pooled copies are made from it: a clone keeps the type
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of DescribeCase. Without it a failing row would be shown as raw bytes instead
// of its type name.
void PrintTo(const DescribeCase& c, std::ostream* os) {
  *os << c.type;
}

// The fixture holds no state. The registry reached through instance() outlives a single row, so a
// row must not count on finding it empty.
class GameDescribeTest : public ::testing::TestWithParam<DescribeCase> {};

// Builds the component by name through the registry, as data-driven code would, then lets a
// recording visitor collect what describe reports and compares both lists with the row.
TEST_P(GameDescribeTest, RegisteredWithItsAuthoredFieldsInDeclaredOrder) {
  const DescribeCase& c = GetParam();
  game::registerGameComponents();
  game::registerGameComponents();  // idempotent
  auto& reg = eng::ComponentRegistry::instance();
  // An assertion rather than an expectation, because create below relies on the type being known.
  ASSERT_TRUE(reg.has(c.type));
  test::TestScene ts;
  // The component is described straight after it is attached: the test never wakes or steps the
  // scene, so describe has to work without either.
  auto& comp = ts.make("o").addComponent(reg.create(c.type));
  // STREQ compares the characters, since two equal names need not share one address.
  EXPECT_STREQ(comp.typeName(), c.type);
  test::DescribeNames n;
  n.setSelf(&comp);
  comp.describe(n);
  EXPECT_EQ(n.fields, c.fields);
  EXPECT_EQ(n.methods, c.methods);
  if (c.cloned) {
    // The copy is never attached to an object. The null check must stop the test because the next
    // line dereferences the copy, and nameOf has to find the type from the copied object alone.
    auto copy = comp.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(reg.nameOf(*copy), c.type);
  }
}

// The lambda at the end turns the type into the test name suffix, so a failure names its
// component, as in a suffix of CarManager. Types must therefore be unique in the table and contain
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, GameDescribeTest,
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
        DescribeCase{"MoneyUnit", {"moneyMang", "rgbd"}, {"MoneyRemoveInstant"}},
        // Traffic and pedestrians: pooled from prefabs, so cloned.
        DescribeCase{"TraficManager",
                     {"root", "light", "CopsInGame", "CopsInUse", "TaxiInGame", "TaxiInUse",
                      "HeavyVehicleInGame", "HeavyVehicleInUse", "TrainInGame", "TrainInUse"},
                     {"StopTrafic"},
                     true},
        DescribeCase{"CopCar", {"SourceAudio"}, {}, true},
        DescribeCase{"TaxiCar", {"SourceAudio"}, {}, true},
        DescribeCase{"TrainUnit", {"SourceAudio"}, {}, true},
        DescribeCase{"HumanManager",
                     {"root", "InGameHuman", "HumanInUse", "HumanStartPoints"},
                     {"ForceRemoveHumans", "ReportAnger", "ReportSatisfaction"},
                     true},
        DescribeCase{
            "HumanUnit", {"mang", "stars", "HumanMesh", "currencyIcon"}, {"forceRemove"}, true},
        DescribeCase{"HumanStride", {"anim"}, {}, true},
        // The HUD.
        DescribeCase{"UiManager",
                     {"root", "ele", "effect", "Tanim"},
                     {"PlayButton", "RestartLevel", "ShootCar", "LoadChangeLevel", "RateUs"}},
        DescribeCase{"UiElements",
                     {"ui",
                      "car",
                      "trafic",
                      "traficlight",
                      "anger",
                      "push",
                      "clock",
                      "Tanim",
                      "effects",
                      "HomeBg",
                      "LevelBg",
                      "LevelFailBg",
                      "AllLevelCompleteBg",
                      "PlayButton",
                      "LoadNextLevel",
                      "Restart",
                      "ReStartGame",
                      "RateUs",
                      "GameName",
                      "CompanyName",
                      "LevelChnageMessage",
                      "LevelFailMessage",
                      "AllLevelComplete"},
                     {}},
        DescribeCase{"UiEffects",
                     {"ui", "ele", "Tanim"},
                     {"StartButtonPressed", "LevelChanged", "NextLevelPressed", "LevelFail",
                      "ReloadLevel", "AllLevelComplete", "RemoveLevelComplete"}},
        DescribeCase{"AngerMeter", {"ele", "Bg", "Inner", "text", "parent"}, {}},
        DescribeCase{
            "MeterPulse", {"lvl", "target", "glow", "scaleUp", "duration", "glowAlpha"}, {}},
        DescribeCase{"Clock", {"ele", "parent", "Bg", "Hand"}, {"ForceStop"}},
        DescribeCase{"CarDisplaySystem", {"ui", "DisplayUnit"}, {}},
        DescribeCase{"NotificationMessageParent",
                     {"Height", "Time", "TAnim", "messageList"},
                     {"ShowMessage"}},
        DescribeCase{"NotificationMessage", {"parent", "SpritesList", "TextList"}, {}},
        DescribeCase{"LightSystem", {"ui", "Bg", "Red", "Ready", "Green", "Hold"}, {}},
        DescribeCase{"TraficDisplaySystem", {"ui", "MovingIcon", "MovingInUse"}, {}},
        DescribeCase{"RadarFeed", {"root", "radar", "minTime", "maxTime"}, {}},
        DescribeCase{"PushButton",
                     {"ui", "ButtonMat", "before", "after", "coll"},
                     {"ButtonPushed", "PushButtonReleased", "TakeInput", "NotTakeInput"}},
        DescribeCase{
            "TouchSensor", {"OnClickRevokedAction", "OnClickAction", "sensor", "mask"}, {}}),
    [](const auto& row) { return std::string(row.param.type); });

}  // namespace
