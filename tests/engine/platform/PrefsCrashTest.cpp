#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "engine/platform/Prefs.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace {

// The text saved next to "Level" = n. Odd and even states differ widely in size, so a file that
// mixed two saves could not pass for either.
std::string textFor(int n) {
  if (n % 2 == 0) return "short:" + std::to_string(n);
  return std::string(200 + (n * 37) % 6000, static_cast<char>('a' + n % 26)) + ":" +
         std::to_string(n);
}

// Runs in the forked child: carries on from the saved state and saves new states as fast as it
// can until it is killed.
[[noreturn]] void saveForever(const std::string& path, pid_t parent) {
  eng::Prefs p(path);
  int n = p.getInt("Level");
  for (int i = 0; i < 1000000 && ::getppid() == parent; ++i) {
    ++n;
    p.setInt("Level", n);
    p.setString("Text", textFor(n));
    p.save();
  }
  ::_exit(0);
}

TEST(PrefsCrashTest, KilledWhileSavingLeavesOneWholeState) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  std::mt19937 rng(20240611u);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  const pid_t self = ::getpid();

  int lastLevel = 0;
  int roundsWithProgress = 0;
  int roundsCutMidSave = 0;  // a temporary file was left: the kill fell inside a save
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) saveForever(path, self);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";

    test::LogCapture log;
    eng::Prefs p(path);
    ASSERT_FALSE(p.recoveredFromCorruption());
    ASSERT_TRUE(log.warnings().empty()) << log.warnings()[0];
    const int level = p.getInt("Level");
    if (level == 0) {
      ASSERT_EQ(p.size(), 0u);  // nothing saved yet
    } else {
      ASSERT_EQ(p.size(), 2u);
      ASSERT_EQ(p.getString("Text"), textFor(level)) << "a mix of two states at level " << level;
    }
    ASSERT_GE(level, lastLevel) << "an older state came back";
    if (level > lastLevel) ++roundsWithProgress;
    lastLevel = level;

    // At most the one temporary file of an interrupted save is left, and nothing set aside.
    for (const std::string& name : dir.entries()) {
      ASSERT_TRUE(name == "prefs.json" || name == "prefs.json.tmp") << name;
      if (name == "prefs.json.tmp") ++roundsCutMidSave;
    }
  }
  RecordProperty("rounds_cut_mid_save", roundsCutMidSave);
  RecordProperty("last_level", lastLevel);
  std::printf("kills inside a save: %d of 200, states saved: %d\n", roundsCutMidSave, lastLevel);
  // The kills fell at many different points of the save, not only before the first one.
  EXPECT_GT(roundsWithProgress, 50);
  EXPECT_GT(lastLevel, 200);
}

}  // namespace
