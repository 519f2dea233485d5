/*
 * Checks that the registry creates CarManager and Unit by name with the expected default values.
 */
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
#include "tests/support/TestScene.h"

namespace {

TEST(RunsDefaults, AuthoredDefaults) {
  // Must run first, since create looks up the names registered here.
  game::registerRunsComponents();
  auto& reg = eng::ComponentRegistry::instance();
  auto cm = reg.create("CarManager");
  auto* cars = dynamic_cast<game::CarManager*>(cm.get());
  ASSERT_NE(cars, nullptr);
  // Paces are seconds per unit at multiplier 1: 0.06 makes a 10-unit leg last 0.6 s.
  EXPECT_FLOAT_EQ(cars->CarMoveingTime, 0.06f);
  EXPECT_FLOAT_EQ(cars->HumanMoveingTime, 0.1f);
  EXPECT_FLOAT_EQ(cars->BikeMoveingTime, 0.065f);
  EXPECT_FLOAT_EQ(cars->speedMultiplayer, 1.f);
  auto u = reg.create("Unit");
  EXPECT_EQ(dynamic_cast<game::Unit*>(u.get())->HitSound, "MetalHit");
}

}  // namespace
