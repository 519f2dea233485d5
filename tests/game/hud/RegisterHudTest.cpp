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
#include "tests/support/TestScene.h"

namespace {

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
