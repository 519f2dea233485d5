/*
 * Checks how the platform object starts, which URLs it agrees to open, and how it hands them to a
 * hook or to a separate opener program. The opener tests write small shell scripts into a
 * temporary folder and learn what ran from the files these leave behind, so they poll rather than
 * expect a result at once. Ended children are counted through /proc for the whole process, so a
 * child left over by one test would upset the count in another.
 */
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/platform/PlatformTestSupport.h"

namespace {

using namespace std::chrono_literals;

TEST(PlatformTest, StartsAsThisBuildWithAnInMemoryStore) {
  eng::Platform p;
  EXPECT_EQ(p.platform(), eng::RuntimePlatform::LinuxPlayer);
  EXPECT_FALSE(p.isEditor());
  EXPECT_EQ(p.targetFrameRate(), -1);
  EXPECT_FALSE(p.screenKeptAwake());
  EXPECT_TRUE(p.prefs().path().empty());
  EXPECT_TRUE(p.prefs().save());

  p.keepScreenAwake(true);
  EXPECT_TRUE(p.screenKeptAwake());
  p.keepScreenAwake(false);
  EXPECT_FALSE(p.screenKeptAwake());

  test::TempDir dir;
  p.setPrefs(std::make_unique<eng::Prefs>(dir.file("prefs.json")));
  p.prefs().setInt("Level", 1);
  EXPECT_TRUE(p.prefs().save());
  // A second store reads the same file, so the value must have come from disk and not from the
  // first store's memory.
  EXPECT_EQ(eng::Prefs(dir.file("prefs.json")).getInt("Level"), 1);
}

// ---------------------------------------------------------------------------------------------
// URLs that could be taken for an option or split into several arguments never reach an opener.

struct RefusedCase {
  const char* name;
  std::string url;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name, which
// keeps the control bytes of some URLs out of the reports.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class PlatformRefusedUrlTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PlatformRefusedUrlTest, IsRefusedBeforeAnyOpener) {
  const RefusedCase& c = GetParam();
  test::TempDir dir;
  const std::string marker = dir.file("spawned");
  // Neither the hook nor a spawned program may see the URL.
  const std::string script = dir.file("opener.sh");
  test::writeAll(script, "#!/bin/sh\ntouch '" + marker + "'\n");
  ::chmod(script.c_str(), 0700);

  eng::Platform p;
  p.setOpenerProgram(script);
  // No hook is set yet, so a URL let through here would reach the script and leave the marker
  // file.
  EXPECT_FALSE(p.openURL(c.url));

  int hookCalls = 0;
  p.setUrlOpener([&](std::string_view) {
    ++hookCalls;
    return true;
  });
  EXPECT_FALSE(p.openURL(c.url));
  EXPECT_EQ(hookCalls, 0);
  EXPECT_TRUE(p.openedUrls().empty());
  // A spawned script runs on its own and could touch the marker after openURL has returned, so it
  // gets 50 ms to show itself.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// The Nul row passes its length: 20 characters and the NUL make 21. Built from the literal alone,
// the string would end before the NUL and be an ordinary URL.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformRefusedUrlTest,
    ::testing::Values(RefusedCase{"Empty", ""}, RefusedCase{"Dash", "-"},
                      RefusedCase{"LooksLikeAnOption", "--help"},
                      RefusedCase{"OptionWithValue", "-e=https://example.com"},
                      RefusedCase{"Space", "https://example.com/a b"},
                      RefusedCase{"LeadingSpace", " https://example.com"},
                      RefusedCase{"TrailingSpace", "https://example.com "},
                      RefusedCase{"Tab", "https://example.com/a\tb"},
                      RefusedCase{"Newline", "https://example.com/\nhttps://evil.example"},
                      RefusedCase{"CarriageReturn", "https://example.com/\r"},
                      RefusedCase{"Nul", std::string("https://example.com/\0x", 21)},
                      RefusedCase{"Escape", "https://example.com/\x1B[2J"},
                      RefusedCase{"Delete", "https://example.com/\x7F"},
                      RefusedCase{"C1NextLine", "https://example.com/\xC2\x85"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PlatformTest, WebPagesOpenEverywhereAndTheStoreSchemeOnlyOnAndroid) {
  using P = eng::RuntimePlatform;
  struct Case {
    const char* url;
    bool android;
    bool desktop;
  };
  // Upper-case schemes count like lower-case ones, and an accepted scheme does not save a URL that
  // holds a space or starts with a dash.
  for (const Case c :
       {Case{"https://play.google.com/store/apps/details?id=a.b", true, true},
        Case{"HTTP://example.org/", true, true}, Case{"market://details?id=a.b", true, false},
        Case{"MARKET://details?id=a.b", true, false}, Case{"itms-apps://x", false, false},
        Case{"javascript:alert(1)", false, false}, Case{"no-scheme", false, false},
        Case{":x", false, false}, Case{"https://a b", false, false},
        Case{"-https://x", false, false}}) {
    SCOPED_TRACE(c.url);
    eng::Platform p;
    p.setPlatform(P::Android);
    EXPECT_EQ(p.canOpenURL(c.url), c.android);
    for (P desk : {P::LinuxPlayer, P::WindowsPlayer, P::OSXPlayer, P::WebGLPlayer}) {
      p.setPlatform(desk);
      EXPECT_EQ(p.canOpenURL(c.url), c.desktop);
    }
    EXPECT_TRUE(p.openedUrls().empty());  // asking opens nothing
  }
}

TEST(PlatformTest, HookGetsTheExactUrlAndDecidesTheResult) {
  eng::Platform p;
  std::vector<std::string> seen;
  bool answer = true;
  p.setUrlOpener([&](std::string_view url) {
    seen.emplace_back(url);
    return answer;
  });
  const std::string store = "market://details?id=com.example.cashlap";
  // The euro sign's UTF-8 bytes include 0x82, which as a lone code would be a C1 control. A
  // byte-by-byte test for such controls would refuse this URL, though it is valid.
  const std::string odd = "https://example.com/\xE2\x82\xAC?q=a;b&c='d'#-x";
  EXPECT_TRUE(p.openURL(store));
  answer = false;
  EXPECT_FALSE(p.openURL(odd));
  EXPECT_EQ(seen, (std::vector<std::string>{store, odd}));
  // The second URL is listed although the hook returned false for it: the list records what was
  // handed over, not what succeeded.
  EXPECT_EQ(p.openedUrls(), (std::vector<std::string>{store, odd}));
}

// ---------------------------------------------------------------------------------------------
// The opener program gets the URL as its one argument, whatever shell syntax it holds.

// Writes a script that stores its arguments, each followed by a NUL byte, in `out`.
std::string recordingOpener(const test::TempDir& dir, const std::string& out) {
  const std::string script = dir.file("record-args.sh");
  // The arguments go to a .part file that is renamed when complete, so whoever waits for the final
  // name never reads half of it. The NUL after each argument shows where it ends even if it holds
  // spaces or line breaks.
  test::writeAll(script,
                 "#!/bin/sh\n"
                 "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                     out +
                     ".part'\n"
                     "mv '" +
                     out + ".part' '" + out + "'\n");
  ::chmod(script.c_str(), 0700);
  return script;
}

// Polls 500 times at 10 ms, about five seconds, then gives up with false.
bool waitForFile(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(PlatformTest, UrlWithShellSyntaxReachesTheOpenerAsOneUnchangedArgument) {
  test::TempDir dir;
  const std::string folder = dir.path().string();
  // The folder name becomes part of the URLs, where a space would be refused, and of single-quoted
  // text in the script, which a quote would end early.
  if (folder.find_first_of(" '\"") != std::string::npos) GTEST_SKIP() << "odd temporary folder";
  const std::string pwned = folder + "/pwned";
  // A shell would expand ${IFS} to white space, so these commands would run there without a
  // literal space, which openURL refuses. If a shell interpreted one of them, the file checked
  // after the loop would exist.
  const std::vector<std::string> urls = {
      "https://example.com/;touch${IFS}" + pwned,
      "https://example.com/$(touch${IFS}" + pwned + ")",
      "https://example.com/`touch${IFS}" + pwned + "`",
      "https://example.com/?a='x'&b=\"y\"|touch${IFS}" + pwned,
      "https://example.com/&&touch${IFS}" + pwned + "||>" + pwned + "<*?[a]~#!\\",
      "market://details?id=com.example.cashlap",
  };
  for (std::size_t i = 0; i < urls.size(); ++i) {
    SCOPED_TRACE(urls[i]);
    // Each URL has its own output file, so the wait below cannot be satisfied by the result of an
    // earlier round.
    const std::string out = dir.file("args" + std::to_string(i));
    eng::Platform p;
    p.setOpenerProgram(recordingOpener(dir, out));
    ASSERT_TRUE(p.openURL(urls[i]));
    ASSERT_TRUE(waitForFile(out)) << "the opener did not run";
    // One NUL at the very end means one argument; a URL split in two would have another NUL
    // inside.
    EXPECT_EQ(test::readAll(out), urls[i] + std::string(1, '\0'));
  }
  EXPECT_FALSE(std::filesystem::exists(pwned));
}

TEST(PlatformTest, MissingOpenerProgramFailsWithOneWarning) {
  test::TempDir dir;
  test::LogCapture log;
  eng::Platform p;
  p.setOpenerProgram(dir.file("no-such-opener"));
  EXPECT_FALSE(p.openURL("https://example.com/"));
  EXPECT_EQ(log.warnings().size(), 1u);
}

// Children of this process that have ended but not been waited for.
int zombieChildren() {
  int count = 0;
  const std::string self = std::to_string(::getpid());
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    // Entries of /proc that are not processes, and processes that vanish during the walk, give no
    // line here and are skipped.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: comm may hold spaces, so read after the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    // For "71 (a b) Z 40 1" the rest is " Z 40 1", which gives state Z and parent 40.
    std::istringstream rest(line.substr(close + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    if (state == "Z" && ppid == self) ++count;
  }
  return count;
}

// Waits up to about five seconds for at least n ended children. They stay visible until reaped, so
// a short-lived opener cannot be missed between two polls.
bool waitForZombies(int n) {
  for (int i = 0; i < 500; ++i) {
    if (zombieChildren() >= n) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(PlatformTest, FinishedOpenersAreReapedWithoutWaiting) {
  // The counts below cover all children of the process, so they mean something only when starting
  // from zero.
  ASSERT_EQ(zombieChildren(), 0);
  {
    eng::Platform p;
    p.setOpenerProgram("true");
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE("open " + std::to_string(i));
      // Each open reaps the opener that ended before it; only the new one may be left over.
      ASSERT_TRUE(p.openURL("https://example.com/" + std::to_string(i)));
      EXPECT_LE(zombieChildren(), 1);
      // An open can reap only an opener that has already ended. Without this wait the previous one
      // might still be running at the next open, and two could then be left at the count above.
      ASSERT_TRUE(waitForZombies(1)) << "the opener did not end";
    }
  }
  // Going away reaps the last one.
  EXPECT_EQ(zombieChildren(), 0);
}

TEST(PlatformTest, OpeningDoesNotWaitForTheOpener) {
  test::TempDir dir;
  const std::string pidFile = dir.file("pid");
  const std::string script = dir.file("slow.sh");
  // The exec makes sleep take over the shell's process id, so the id in the file is that of the
  // process to kill. Run as a child instead, sleep would outlive the killed shell.
  test::writeAll(script, "#!/bin/sh\necho $$ > '" + pidFile + ".part'\nmv '" + pidFile +
                             ".part' '" + pidFile + "'\nexec sleep 30\n");
  ::chmod(script.c_str(), 0700);
  eng::Platform p;
  p.setOpenerProgram(script);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(p.openURL("https://example.com/"));
  // Ten seconds leaves room for a slow machine but is well below the opener's 30, so waiting for
  // it to end would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // End the opener this test started.
  ASSERT_TRUE(waitForFile(pidFile));
  const pid_t opener = std::stoi(test::readAll(pidFile));
  ASSERT_EQ(::kill(opener, SIGKILL), 0);
  // The opener must have ended before p goes away, or p could not reap it then.
  EXPECT_TRUE(waitForZombies(1));
}

}  // namespace
