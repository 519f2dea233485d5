/*
 * Checks which sounds the traffic vehicles and the train scheduler make, and when. Each test fills
 * a TrafficScene with small vehicle pools, sets up a level, calls awake and then StartTrafic, and
 * advances simulated time before it reads the recorded sound events or a vehicle's own
 * SoundSource. Horns, bells and engine loops are counted by name, volume and loop flag. The
 * parameterised tests call StopTrafic after the first send, so that no second vehicle disturbs
 * what they measure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/audio/SoundSource.h"
#include "engine/physics/CapsuleCollider.h"
#include "tests/game/traffic/TrafficScene.h"

namespace {

using game::TraficType;
using test::TrafficScene;

TEST(VehicleSound, CarsHonkWhenSentTrainsDoNot) {
  TrafficScene s(2, 2, 2, 2);
  game::Level& road = s.level(TraficType::Direct, {0, 0, 0}, {{1, 0, 0}});
  road.HeavyTrafic = true;
  road.TraficGap = {1.f, 1.f};
  road.TrafficSpeed = 0.1f;
  s.awake();
  s.trafic->StartTrafic(&road);
  // Sends fall at about 1, 2 and so on up to 6 s, and the extra 0.05 s keeps the sixth inside the
  // run despite rounding. A trip of 1 unit at 0.1 s per unit ends long before the next send.
  s.ts.simulate(6.05);
  ASSERT_EQ(s.sentTotal(), 6);
  EXPECT_EQ(s.sounds("Horn", 0.5, false), 6);

  game::Level& rail = s.level(TraficType::Direct, {0, 0, 0}, {{1, 0, 0}});
  rail.Train = true;
  rail.TraficGap = {5.f, 5.f};
  rail.TrafficSpeed = 0.1f;
  s.trafic->StartTrafic(&rail);
  // Trains are due 5 and 10 s after this start. With the bell 4 s and the horn 2 s ahead, the
  // warnings fall at 1 and 3 s, then at 6 and 8 s; the bell for a third train would come at 11 s,
  // after the run.
  s.ts.simulate(10.5);
  EXPECT_EQ(s.sent("train"), 2);
  EXPECT_EQ(s.sounds("Horn", 0.5, false), 6);  // no horn for a train that is sent
  // The only train horns are the scheduler's warnings.
  EXPECT_EQ(s.sounds("TrainHorn", 0.5, false), 2);
  EXPECT_EQ(s.sounds("TrainBell", 0.5, false), 2);
}

TEST(VehicleSound, BellAndHornSoundWithAnEmptyTrainPool) {
  TrafficScene s(0, 0, 0, 0);
  game::Level& l = s.level(TraficType::Direct);
  l.Train = true;
  l.TraficGap = {6.f, 6.f};
  // An eighth of a second is exact in binary, so the summed clock hits 2.0, 4.0 and so on exactly
  // and the times below can be compared as doubles.
  s.ts.dt = 0.125f;
  s.awake();
  s.trafic->StartTrafic(&l);
  s.ts.simulate(18.5);
  EXPECT_EQ(s.sentTotal(), 0);
  const auto bells = s.events("sound", {"\"name\":\"TrainBell\""});
  const auto horns = s.events("sound", {"\"name\":\"TrainHorn\""});
  ASSERT_EQ(bells.size(), 3u);
  ASSERT_EQ(horns.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Bell 4 s before the (missing) train, horn 2 s after the bell, every 6 s.
    EXPECT_DOUBLE_EQ(TrafficScene::number(bells[i], "t"), 2.0 + 6.0 * i);
    EXPECT_DOUBLE_EQ(TrafficScene::number(horns[i], "t"), 4.0 + 6.0 * i);
  }
  EXPECT_EQ(s.sounds("TrainBell", 0.5, false), 3);
  EXPECT_EQ(s.sounds("TrainHorn", 0.5, false), 3);
}

struct EngineCase {
  const char* name;
  bool train;
  const char* sound;
  float volume;
};

class EngineSoundTest : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineSoundTest, LoopsOnTheVehiclesOwnSourceForTheTrip) {
  const EngineCase c = GetParam();
  TrafficScene s(c.train ? 0 : 1, 0, 0, c.train ? 1 : 0);
  game::Level& l = s.level(TraficType::Direct, {0, 0, 0}, {{10, 0, 0}});
  l.Train = c.train;
  l.TraficGap = {c.train ? 4.f : 1.f, c.train ? 4.f : 1.f};
  l.TrafficSpeed = 0.1f;  // 1 s trip
  s.ts.dt = 0.125f;
  s.awake();
  // With a pool of one, this is the source of the vehicle that will be sent. It is fetched before
  // the start, while the vehicle still waits at the front of its list.
  eng::SoundSource* src = c.train ? s.trafic->TrainInGame.front()->SourceAudio
                                  : s.trafic->CopsInGame.front()->SourceAudio;
  s.ts.scene.random().script({1, 0});  // gap; a cop for the road
  s.trafic->StartTrafic(&l);
  ASSERT_TRUE(s.ts.runUntil([&] { return s.sentTotal() == 1; }, 10));
  s.trafic->StopTrafic();
  EXPECT_EQ(s.sounds(c.sound, c.volume, true), 1);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_TRUE(src->loop());
  EXPECT_FLOAT_EQ(src->volume(), c.volume);
  ASSERT_NE(src->clip(), nullptr);
  EXPECT_EQ(src->clip()->assetName(), c.sound);
  const auto listed = s.audio->playing();
  EXPECT_NE(std::find(listed.begin(), listed.end(), src), listed.end());

  s.ts.simulate(0.8);
  EXPECT_TRUE(src->isPlaying());  // still on its way
  s.ts.simulate(0.2);
  EXPECT_FALSE(src->isPlaying());  // stopped at the end of the trip
  const auto after = s.audio->playing();
  EXPECT_EQ(std::find(after.begin(), after.end(), src), after.end());
}

INSTANTIATE_TEST_SUITE_P(Table, EngineSoundTest,
                         ::testing::Values(EngineCase{"Car", false, "CarEngineLoop", 0.33f},
                                           EngineCase{"Train", true, "TrainEnigne", 0.75f}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(VehicleSound, EmptyPathStartsAndStopsTheEngineInTheSendingStep) {
  TrafficScene s(0, 1, 0, 0);
  game::Level& l = s.level(TraficType::Direct, {0, 0, 0}, {});
  l.TraficGap = {1.f, 1.f};
  s.awake();
  eng::SoundSource* src = s.trafic->TaxiInGame.front()->SourceAudio;
  s.trafic->StartTrafic(&l);
  // The run stops on the very step that sends the taxi. With no path points the trip is over in
  // that step too, so the horn and the engine loop are recorded although the source is already
  // silent.
  ASSERT_TRUE(s.ts.runUntil([&] { return s.sentTotal() == 1; }, 5));
  EXPECT_EQ(s.sounds("Horn", 0.5, false), 1);
  EXPECT_EQ(s.sounds("CarEngineLoop", 0.33, true), 1);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(s.trafic->TaxiInUse.empty());
}

}  // namespace

namespace {

struct MeetCase {
  const char* name;
  bool train;
  const char* otherTag;
  const char* horn;  // the horn sounded on meeting, or "" for none
};

class MeetingTest : public ::testing::TestWithParam<MeetCase> {};

// A vehicle drives along +z through an object standing on its path.
TEST_P(MeetingTest, VehicleHonksOnlyAtPedestrians) {
  const MeetCase c = GetParam();
  TrafficScene s(c.train ? 0 : 1, 0, 0, c.train ? 1 : 0, /*bodies=*/true);
  game::Level& l = s.level(TraficType::Direct, {0, 0.5f, 0}, {{0, 0, 20}, {0, 0, 21}}, {0, 0});
  l.Train = c.train;
  l.TraficGap = {c.train ? 4.f : 1.f, c.train ? 4.f : 1.f};
  l.TrafficSpeed = 0.2f;  // 5 units a second
  // At 5 units a second a step covers 0.1 units, less than the capsule's radius of 0.3, so a
  // vehicle cannot jump over the walker between two steps.
  s.ts.dt = 0.02f;
  eng::GameObject& walker = s.ts.make("Walker");
  walker.setTag(c.otherTag);
  walker.transform().setPosition({0, 0, 9});
  auto& capsule = walker.addComponent<eng::CapsuleCollider>();
  capsule.radius = 0.3f;
  capsule.height = 1.8f;
  capsule.center = {0, 0.9f, 0};
  s.awake();
  // Pedestrians are moved by code, and so paired with the vehicles' triggers: step into place.
  s.ts.step(1);
  walker.transform().setPosition({0, 0, 10});
  s.trafic->StartTrafic(&l);
  ASSERT_TRUE(s.ts.runUntil([&] { return s.sentTotal() == 1; }, 10));
  s.trafic->StopTrafic();
  // Both counts are taken after the sending has stopped. The car's send honk and the scheduler's
  // warning for the train are already in them, so the differences below hold just the horns
  // sounded on meeting.
  const int horns = s.sounds("Horn", 0.5, false);
  const int trainHorns = s.sounds("TrainHorn", 0.5, false);
  EXPECT_EQ(horns, c.train ? 0 : 1);  // cars honk when they are sent
  // The walker at z = 10 is reached after about 2 s and the last point at z = 21 after about 4.2
  // s, so 5 s covers the whole trip.
  s.ts.simulate(5);
  EXPECT_TRUE(s.trafic->TaxiInUse.empty() && s.trafic->CopsInUse.empty() &&
              s.trafic->TrainInUse.empty());
  const std::string horn = c.horn;
  EXPECT_EQ(s.sounds("Horn", 0.5, false) - horns, horn == "Horn" ? 1 : 0);
  EXPECT_EQ(s.sounds("TrainHorn", 0.5, false) - trainHorns, horn == "TrainHorn" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, MeetingTest,
                         ::testing::Values(MeetCase{"CarMeetsHuman", false, "Human", "Horn"},
                                           MeetCase{"CarMeetsOther", false, "Untagged", ""},
                                           MeetCase{"TrainMeetsHuman", true, "Human", "TrainHorn"},
                                           MeetCase{"TrainMeetsMoney", true, "Money", ""}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
