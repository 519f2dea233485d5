#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace {

// The text saved next to "Level" = n by writer w. Odd and even states differ widely in size, so
// a file that mixed two saves could not pass for either.
std::string textFor(int n, int writer) {
  const std::string tail = ":" + std::to_string(writer) + ":" + std::to_string(n);
  if (n % 2 == 0) return "short" + tail;
  return std::string(200 + (n * 37) % 6000, static_cast<char>('a' + n % 26)) + tail;
}

// What a child tells the parent after each save: which writer, which level, and whether save()
// said it succeeded. Smaller than PIPE_BUF, so children sharing one pipe never interleave.
struct Report {
  std::int32_t writer;
  std::int32_t level;
  std::int32_t ok;
};

// Runs in a forked child: carries on from the saved state and saves new states as fast as it
// can, reporting each, until it is killed.
[[noreturn]] void saveForever(const std::string& path, pid_t parent, int writer, int reportFd) {
  eng::Prefs p(path);
  int n = p.getInt("Level");
  for (int i = 0; i < 1000000 && ::getppid() == parent; ++i) {
    ++n;
    p.setInt("Level", n);
    p.setInt("Writer", writer);
    p.setString("Text", textFor(n, writer));
    const Report r{writer, n, p.save() ? 1 : 0};
    if (::write(reportFd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) break;
  }
  ::_exit(0);
}

Report readReport(int fd) {
  Report r{-1, -1, 0};
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&r);
  while (got < sizeof r) {
    const ssize_t n = ::read(fd, bytes + got, sizeof r - got);
    if (n <= 0) return Report{-1, -1, 0};  // every child ended without a word
    got += static_cast<std::size_t>(n);
  }
  return r;
}

// The file after the kill holds one whole state of one writer, read without a warning. The
// temporary files of the cut saves, if any, are counted into `cut`.
void expectOneWholeState(const test::TempDir& dir, const std::string& path, int& level, int& writer,
                         int& cut) {
  for (const std::string& name : dir.entries()) {
    const bool tmp = name.rfind("prefs.json.tmp.", 0) == 0;
    EXPECT_TRUE(name == "prefs.json" || name == "prefs.json.lock" || tmp) << name;
    if (tmp) ++cut;
  }
  test::LogCapture log;
  eng::Prefs p(path);
  EXPECT_FALSE(p.recoveredFromCorruption());
  EXPECT_TRUE(log.warnings().empty()) << log.warnings()[0];
  ASSERT_EQ(p.size(), 3u);
  level = p.getInt("Level");
  writer = p.getInt("Writer");
  EXPECT_EQ(p.getString("Text"), textFor(level, writer)) << "a mix of two states";
}

// A random stretch of the child's next save passes before the kill, so that the kills land at
// every point of a save. The verdict never depends on how long that is.
void letItRunABit(std::mt19937& rng) {
  const int yields = std::uniform_int_distribution<int>(0, 300)(rng);
  for (int i = 0; i < yields; ++i) ::sched_yield();
}

TEST(PrefsCrashTest, KilledWhileSavingLeavesOneWholeState) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  std::mt19937 rng(20240611u);
  const pid_t self = ::getpid();

  int lastReported = 0;
  int cutMidSave = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      saveForever(path, self, 0, fds[1]);
    }
    ::close(fds[1]);
    // Wait on the child's own word: one to three saves have finished.
    const int saves = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int i = 0; i < saves; ++i) {
      const Report r = readReport(fds[0]);
      ASSERT_EQ(r.ok, 1) << "save() failed at level " << r.level;
      ASSERT_EQ(r.level, lastReported + 1) << "the child did not carry on from the saved state";
      lastReported = r.level;
    }
    letItRunABit(rng);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
    // A save that finished after the last report read is kept as well.
    for (Report r = readReport(fds[0]); r.level > 0; r = readReport(fds[0])) {
      lastReported = r.level;
    }
    ::close(fds[0]);

    int level = 0;
    int writer = 0;
    expectOneWholeState(dir, path, level, writer, cutMidSave);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
    // Every reported save is on disk; one more may be, cut after its rename.
    ASSERT_GE(level, lastReported) << "a finished save was lost";
    ASSERT_LE(level, lastReported + 1);
    lastReported = level;
  }
  RecordProperty("rounds_cut_mid_save", cutMidSave);
  std::printf("kills inside a save: %d of 200, states saved: %d\n", cutMidSave, lastReported);
}

TEST(PrefsCrashTest, ThreeProcessesSavingAtOnceKeepOneWholeState) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  std::mt19937 rng(7u);
  const pid_t self = ::getpid();
  constexpr int kWriters = 3;

  int cutMidSave = 0;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(fds[0]);
        saveForever(path, self, w, fds[1]);
      }
      children.push_back(child);
    }
    ::close(fds[1]);
    // Every writer has saved at least once, and all of them have been saving side by side.
    std::vector<int> saved(kWriters, 0);
    int total = 0;
    const int wanted = std::uniform_int_distribution<int>(kWriters, 4 * kWriters)(rng);
    while (total < wanted || saved[0] == 0 || saved[1] == 0 || saved[2] == 0) {
      const Report r = readReport(fds[0]);
      ASSERT_GE(r.writer, 0);
      EXPECT_EQ(r.ok, 1) << "writer " << r.writer << " lost its save at level " << r.level;
      ++saved[static_cast<std::size_t>(r.writer)];
      ++total;
      // Whatever the others are doing, the file is never empty or cut short.
      const std::string text = test::readAll(path);
      ASSERT_FALSE(text.empty()) << "the file was empty while others saved";
      ASSERT_EQ(text.back(), '\n') << "the file was cut short: " << text.size() << " bytes";
    }
    letItRunABit(rng);
    for (const pid_t child : children) ASSERT_EQ(::kill(child, SIGKILL), 0);
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    ::close(fds[0]);
    int level = 0;
    int writer = 0;
    expectOneWholeState(dir, path, level, writer, cutMidSave);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
  std::printf("kills inside a save: %d of 100 rounds of three writers\n", cutMidSave);
}

}  // namespace
