/*
 * Checks the HUD components by their registered names, and the store address that UiManager opens.
 * For the component table, a type is created by name, attached to an object and asked to describe
 * itself to a recorder, whose lists are compared with the expected ones. The store test swaps the
 * platform's URL opener for one that keeps the address, so the choice made for each platform can
 * be read back. The identifier rules need no scene, because the check is a static function of the
 * string alone.
 */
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

// Both lists are compared whole, so a missing, extra or reordered name fails the row. Spelling
// counts as well: LevelChnageMessage must stay exactly as the component reports it.
struct DescribeCase {
  const char* type;
  std::vector<std::string> fields;
  std::vector<std::string> methods;
};

class HudDescribeTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(HudDescribeTest, RegisteredWithItsAuthoredFieldsInDeclaredOrder) {
  const DescribeCase& c = GetParam();
  // The registry is one shared instance, so when the rows run in one process this call is repeated
  // on it and has to tolerate that.
  game::registerHudComponents();
  auto& reg = eng::ComponentRegistry::instance();
  // Stops the row here, before create is asked for a name the registry does not have.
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

// The lambda turns the type name into the test's name, so a type may have one row only and its
// name must be made of letters, digits or underscores.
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
    [](const auto& test) { return std::string(test.param.type); });

TEST(UiManager, RateUsOpensTheStoreSchemeWhereItIsHandledAndTheStoresWebPageElsewhere) {
  struct Case {
    eng::RuntimePlatform platform;
    const char* prefix;
  };
  using P = eng::RuntimePlatform;
  for (const Case c : {Case{P::Android, "market://details?id="},
                       Case{P::LinuxPlayer, "https://play.google.com/store/apps/details?id="},
                       Case{P::WindowsPlayer, "https://play.google.com/store/apps/details?id="},
                       Case{P::OSXPlayer, "https://play.google.com/store/apps/details?id="}}) {
    SCOPED_TRACE(c.prefix);
    // Declared before the scene, which is given a pointer to it, so that it is destroyed after the
    // scene.
    eng::Platform platform;
    platform.setPlatform(c.platform);
    test::TestScene ts;
    std::vector<std::string> opened;
    // Keeps the address instead of opening a browser. The view is copied into a string because its
    // characters need not outlive the call; true reports the address as opened.
    platform.setUrlOpener([&](std::string_view url) {
      opened.emplace_back(url);
      return true;
    });
    ts.scene.setPlatform(&platform);
    auto& ui = ts.add<game::UiManager>("Ui");
    ts.awake();
    ui.RateUs();
    // Exactly one address: the web page is not opened in addition to the store scheme.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], c.prefix + std::string(game::UiManager::storePackageId()));
  }
  // The build's identifier is one the store accepts.
  EXPECT_TRUE(game::UiManager::isValidPackageId(game::UiManager::storePackageId()));
}

TEST(UiManager, PackageIdentifiersAreDotSeparatedNamesStartingWithALetter) {
  struct Case {
    const char* id;
    bool valid;
  };
  // At least two parts are needed, so "single" fails. Digits and underscores are fine inside a
  // part, as in Example_2, but not at its start, as in 9game or _game. The last case holds the two
  // UTF-8 bytes of an accented letter, which is refused because it is not ASCII.
  for (const Case c :
       {Case{"com.cashlap.game", true}, Case{"a.b", true}, Case{"Com.Example_2.app9", true},
        Case{"single", false}, Case{"", false}, Case{"com..game", false}, Case{".com.game", false},
        Case{"com.game.", false}, Case{"com.9game", false}, Case{"com._game", false},
        Case{"com.game&x=1", false}, Case{"com.game id", false}, Case{"com.g\xc3\xa9me", false}}) {
    EXPECT_EQ(game::UiManager::isValidPackageId(c.id), c.valid) << c.id;
  }
}

}  // namespace
