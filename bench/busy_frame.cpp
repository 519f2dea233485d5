// A busy frame of play under the physics world: every traffic vehicle on its way (cop cars,
// taxis and heavy vehicles on a road timetable, trains on a second, rail scheduler), twenty
// pedestrians walking, protesting, being paid and coming back, three runners lapping and a pool
// of 48 money items raining onto the crowd. Reports the time of one frame (game logic plus
// physics) and the heap allocations per frame after a warm-up.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/flow/Gamemanager.h"
#include "game/pedestrians/HumanManager.h"
#include "game/pedestrians/HumanUnit.h"
#include "game/traffic/CopCar.h"
#include "game/traffic/TaxiCar.h"
#include "game/traffic/TraficManager.h"
#include "game/traffic/TrainUnit.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/RunsWorld.h"

namespace {

struct Busy {
  test::RunsWorld w{{.slots = 3, .money = 48, .physics = true, .clipSeconds = 0.5f}};
  game::Gamemanager* manager = nullptr;
  game::HumanManager* human = nullptr;
  game::TraficManager* road = nullptr;
  game::TraficManager* rail = nullptr;
  game::Level* railLevel = nullptr;
  std::uint64_t frame = 0;
  std::uint64_t sent = 0;  // pedestrians sent

  explicit Busy(bool sounds) {
    w.ts.dt = 1.f / 60.f;
    w.ts.scene.trace().toMemory(false);
    auto& ground = w.ts.make("Ground");
    ground.transform().setPosition(eng::Vec3(0.f, -0.5f, 0.f));
    ground.addComponent<eng::BoxCollider>().size = eng::Vec3(100.f, 1.f, 100.f);
    // The runners lap east of the crowd; the money area is x in [-4, 4], z in [1, 6].
    w.route({{18, 0.5f, 0, 0}, {18, 0.5f, 8, 270, "Bank"}, {10, 0.5f, 8, 180}, {10, 0.5f, 0, 90}},
            eng::Vec3(10.f, 0.5f, 0.f));
    // The status stays Menu: anger and satisfaction reports are ignored, so the level never
    // ends and the crowd keeps protesting.
    manager = &w.ts.add<game::Gamemanager>("Gamemanager");
    manager->root = w.root;
    w.root->manager = manager;
    w.audio->DarkNoti = w.clip("DarkNoti");
    w.audio->MoneyCollect = w.clip("MoneyCollect");
    w.audio->SuckedIn = w.clip("SuckedIn");
    w.audio->TrainHorn = w.clip("TrainHorn");
    w.audio->TrainBell = w.clip("TrainBell");
    w.audio->TrainEnigne = w.clip("TrainEnigne");
    buildCrowd(20);
    buildTraffic();
    if (!sounds) w.root->audioM = nullptr;
    w.awake();
    // The manager published itself in awake(); silent runs take it back out.
    if (!sounds) game::AudioManager::ins = nullptr;
    human->StartHumanMovement(w.level);
    road->StartTrafic(w.level);
    rail->StartTrafic(railLevel);
    for (int i = 0; i < 60 * 30; ++i) step();  // warm-up: every pool, arena and list has grown
  }

  void buildCrowd(int n) {
    human = &w.ts.add<game::HumanManager>("Humans");
    human->root = w.root;
    w.root->human = human;
    w.level->HumanGap = {0.1f, 0.3f};
    for (float x : {-9.f, 9.f}) {
      auto& s = w.ts.make("Start");
      s.transform().setPosition({x, 0.33f, 3.f});
      human->HumanStartPoints.push_back(&s.transform());
    }
    for (int i = 0; i < n; ++i) w.addPedestrian(*human, "Human" + std::to_string(i), 0.4f);
  }

  template <class V>
  V* vehicle(const std::string& name) {
    return &w.addVehicle<V>(name, true);
  }

  game::TraficManager* scheduler(const std::string& name) {
    auto* t = &w.ts.add<game::TraficManager>(name);
    t->root = w.root;
    return t;
  }

  // Road traffic crosses the crowd's way and the money area (z = 3.5), trains
  // run further north (z = 12); both stay clear of the runners' lap.
  void buildTraffic() {
    road = scheduler("Road");
    w.root->trafic = road;
    auto& origin = w.ts.make("RoadOrigin", &w.level->gameObject());
    origin.transform().setPosition({-30.f, 0.5f, 3.5f});
    w.level->Traficorigin = &origin.transform();
    for (float x : {-10.f, 0.f, 6.f}) {
      auto& p = w.ts.make("RoadPoint", &w.level->gameObject());
      p.transform().setPosition({x, 0.f, 3.5f});
      p.transform().setEulerAngles({0.f, 90.f, 0.f});
      w.level->pointsTrafic.push_back(&p.transform());
    }
    w.level->type = game::TraficType::Direct;
    w.level->HeavyTrafic = true;
    w.level->TraficGap = {0.1f, 0.2f};  // faster than the trips come back: pools run dry
    w.level->TrafficSpeed = 0.12f;      // 36 units: a trip of about 4.3 s
    for (int i = 0; i < 4; ++i) road->CopsInGame.push_back(vehicle<game::CopCar>("Cop"));
    for (int i = 0; i < 4; ++i) road->TaxiInGame.push_back(vehicle<game::TaxiCar>("Taxi"));
    for (int i = 0; i < 3; ++i) road->HeavyVehicleInGame.push_back(vehicle<game::TaxiCar>("Heavy"));

    rail = scheduler("Rail");
    auto& railObj = w.ts.make("RailLevel");
    railLevel = &railObj.addComponent<game::Level>();
    railLevel->type = game::TraficType::Direct;
    railLevel->Train = true;
    railLevel->TraficGap = {2.f, 3.f};  // under 4 s: a train every 4 s
    railLevel->TrafficSpeed = 0.1f;     // 50 units: 5 s, so both trains are out at once
    auto& rOrigin = w.ts.make("RailOrigin", &railObj);
    rOrigin.transform().setPosition({-25.f, 0.5f, 12.f});
    railLevel->Traficorigin = &rOrigin.transform();
    auto& rEnd = w.ts.make("RailEnd", &railObj);
    rEnd.transform().setPosition({25.f, 0.f, 12.f});
    railLevel->pointsTrafic.push_back(&rEnd.transform());
    for (int i = 0; i < 2; ++i) rail->TrainInGame.push_back(vehicle<game::TrainUnit>("Train"));
  }

  void step() {
    // The player presses as soon as a runner is ready, a press every half second at most.
    if (frame % 30 == 0 && !w.cars->InGameAvailable.empty()) w.cars->ShootCar();
    const std::size_t free = human->InGameHuman.size();
    w.ts.step();
    if (human->InGameHuman.size() < free) sent += free - human->InGameHuman.size();
    ++frame;
  }

  std::size_t vehiclesOut() const {
    return road->CopsInUse.size() + road->TaxiInUse.size() + road->HeavyVehicleInUse.size() +
           rail->TrainInUse.size();
  }
};

void runFrames(benchmark::State& state, bool sounds) {
  Busy b(sounds);
  const std::uint64_t sentBefore = b.sent;
  const std::uint64_t allocsBefore = test::allocations();
  const std::uint64_t freesBefore = test::frees();
  std::uint64_t frames = 0;
  double vehicles = 0, people = 0;
  for (auto _ : state) {
    b.step();
    ++frames;
    vehicles += static_cast<double>(b.vehiclesOut());
    people += static_cast<double>(b.human->HumanInUse.size());
  }
  const double allocs = static_cast<double>(test::allocations() - allocsBefore);
  const double n = frames ? static_cast<double>(frames) : 1.0;
  state.counters["allocs_per_frame"] = allocs / n;
  state.counters["frees_per_frame"] = static_cast<double>(test::frees() - freesBefore) / n;
  state.counters["vehicles_out"] = vehicles / n;
  state.counters["pedestrians_out"] = people / n;
  state.counters["sent_per_s"] = static_cast<double>(b.sent - sentBefore) / (n / 60.0);
}

void BM_BusyFrame(benchmark::State& state) {
  runFrames(state, false);
}
void BM_BusyFrameWithSounds(benchmark::State& state) {
  runFrames(state, true);
}

// The physics backend's own step in the same busy world, without the engine's placement,
// contacts and game logic around it: the floor under the busy frame.
void BM_BusyFrameBackendStep(benchmark::State& state) {
  Busy b(false);
  eng::PhysicsWorld& world = b.w.ts.scene.system<eng::PhysicsWorld>();
  for (auto _ : state) world.backendStep();
  // A frame of 1/60 s runs 50/60 steps of 1/50 s on average.
  state.counters["steps_per_frame"] = 50.0 / 60.0;
}

BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyFrameBackendStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyFrameWithSounds)->Unit(benchmark::kMicrosecond);

}  // namespace
