#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"
#include "game/hud/RegisterHud.h"
#include "game/hud/UiManager.h"
#include "tests/support/DescribeNames.h"
#include "tests/support/TestScene.h"

namespace {

using Names = test::DescribeNames;

struct DescribeCase {
  const char* type;
  std::vector<std::string> fields;
  std::vector<std::string> methods;
};

class HudDescribeTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(HudDescribeTest, RegisteredWithItsAuthoredFieldsInDeclaredOrder) {
  const DescribeCase& c = GetParam();
  game::registerHudComponents();
  auto& reg = eng::ComponentRegistry::instance();
  ASSERT_TRUE(reg.has(c.type));
  test::TestScene ts;
  auto& comp = ts.make("o").addComponent(reg.create(c.type));
  EXPECT_STREQ(comp.typeName(), c.type);
  Names n;
  n.setSelf(&comp);
  comp.describe(n);
  EXPECT_EQ(n.fields, c.fields);
  EXPECT_EQ(n.methods, c.methods);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HudDescribeTest,
    ::testing::Values(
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
        DescribeCase{"Clock", {"ele", "parent", "Bg", "Hand"}, {"ForceStop"}},
        DescribeCase{"CarDisplaySystem", {"ui", "DisplayUnit"}, {}},
        DescribeCase{"NotificationMessageParent",
                     {"Height", "Time", "TAnim", "messageList"},
                     {"ShowMessage"}},
        DescribeCase{"NotificationMessage", {"parent", "SpritesList", "TextList"}, {}},
        DescribeCase{"LightSystem", {"ui", "Bg", "Red", "Ready", "Green", "Hold"}, {}},
        DescribeCase{"TraficDisplaySystem", {"ui", "MovingIcon", "MovingInUse"}, {}},
        DescribeCase{"PushButton",
                     {"ui", "ButtonMat", "before", "after", "coll"},
                     {"ButtonPushed", "PushButtonReleased", "TakeInput", "NotTakeInput"}},
        DescribeCase{
            "TouchSensor", {"OnClickRevokedAction", "OnClickAction", "sensor", "mask"}, {}}),
    [](const auto& row) { return std::string(row.param.type); });

TEST(UiManager, RateUsOpensTheStorePageOfTheBuildsPackage) {
  eng::Platform platform;
  test::TestScene ts;
  std::vector<std::string> opened;
  platform.setUrlOpener([&](std::string_view url) {
    opened.emplace_back(url);
    return true;
  });
  ts.scene.setPlatform(&platform);
  auto& ui = ts.add<game::UiManager>("Ui");
  ts.awake();
  ui.RateUs();
  ASSERT_EQ(opened.size(), 1u);
  const std::string prefix = "market://details?id=";
  ASSERT_EQ(opened[0].rfind(prefix, 0), 0u) << opened[0];
  const std::string id = opened[0].substr(prefix.size());
  EXPECT_EQ(id, game::UiManager::storePackageId());
  // A store identifier: dot-separated names of letters, digits and underscores.
  ASSERT_FALSE(id.empty());
  EXPECT_NE(id.find('.'), std::string::npos);
  for (char ch : id)
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '_') << id;
}

}  // namespace
