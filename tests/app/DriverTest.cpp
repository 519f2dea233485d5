// The cashlap program as a user runs it: exit codes, messages, the trace, determinism.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Each test starts a built program as a child process, waits for it to end, and judges it by its
// exit status, the text of its two output streams and the trace or sound files it leaves. The
// spawning helper sends both streams to files in one temporary folder, and the reading helpers
// turn those files into text and rows to search. Every run reuses the same two stream files, so
// runs must follow one another, and each result is copied into memory before the next run
// overwrites them.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A status of -1 survives only if the program could not be started, so it never equals an exit
// code the tests expect.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Binary mode keeps the bytes as written, which the WAV checks and the trace comparison depend on.
// A file that cannot be opened yields an empty string, just like an empty file, so callers check
// size or content as well.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The folder is made on the first call and the same path is returned afterwards. The process id in
// its name keeps test processes running at the same time out of each other's files.
fs::path tempDir() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("cashlap-driver-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

/// For a child that opens a window under the leak checker: the GL driver's own allocations
/// cannot be told from ours (see tests/support/WindowTestEnv.cpp).
const char* const kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0";

/// The environment of this process with `unset` removed and `set` ("NAME=value") added.
std::vector<std::string> environment(const std::vector<std::string>& set,
                                     const std::vector<std::string>& unset = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    const std::string name = kv.substr(0, kv.find('='));
    bool drop = false;
    for (const std::string& u : unset) drop |= u == name;
    for (const std::string& s2 : set) drop |= s2.substr(0, s2.find('=')) == name;
    if (!drop) env.push_back(kv);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

Outcome runProgram(const std::string& program, std::vector<std::string> args,
                   std::vector<std::string> env = environment({})) {
  const fs::path out = tempDir() / "out.txt", err = tempDir() / "err.txt";
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  Outcome r;
  std::vector<char*> cenv;
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  if (posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), cenv.data()) == 0) {
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

Outcome cashlap(std::vector<std::string> args, std::vector<std::string> env = environment({})) {
  return runProgram(CASHLAP_BINARY_DIR "/app/cashlap", std::move(args), std::move(env));
}

// A final newline adds no empty row: "a\n" gives one line and an empty text gives none. The checks
// for exactly one message rely on this.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Only builds a path and creates nothing. A separate name for each run keeps saved progress from
// leaking from one run into another.
std::string prefs(const std::string& name) {
  return (tempDir() / name).string();
}

TEST(Driver, HelpVersionAndUsageErrors) {
  Outcome help = cashlap({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_NE(help.out.find("Exit status"), std::string::npos);
  EXPECT_NE(help.out.find("--bot KIND"), std::string::npos);
  // Every exit status the program uses is listed.
  for (const char* code : {"  0 ", "  1 ", "  2 ", "  3 ", "130", "143"})
    EXPECT_NE(help.out.find(code), std::string::npos) << code;
  Outcome version = cashlap({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("cashlap ", 0), 0u);
  for (std::vector<std::string> bad : {std::vector<std::string>{"--bogus"},
                                       {"--frames"},
                                       {"--dt", "0"},
                                       {"--frames", "1", "--seconds", "1"},
                                       {"--bot"},
                                       {"--bot", "fast"},
                                       {"--bot", "random", "--input", "any.txt"}}) {
    Outcome r = cashlap(bad);
    EXPECT_EQ(r.status, 2) << bad[0];
    EXPECT_NE(r.err.find("cashlap: "), std::string::npos);
  }
}

TEST(Driver, ContentErrorsExitWithThreeAndOneMessage) {
  const fs::path bad = tempDir() / "bad.json";
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // program starts.
  std::ofstream(bad) << "{\"format\": 1, \"objects\": [ {\"name\": \"x\", \"components\": "
                        "[{\"type\": \"Nope\"}]} ]}";
  const fs::path badInput = tempDir() / "bad-input.txt";
  // The second event goes back from 0.5 to 0.2, hence the 2 after the file name in the expected
  // message.
  std::ofstream(badInput) << "0.5 down 10 10\n0.2 up\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c :
       {Case{{"--headless", "--scene", (tempDir() / "missing.json").string()}, "missing.json"},
        Case{{"--headless", "--scene", bad.string()}, "unknown component type"},
        Case{{"--headless", "--frames", "1", "--input", badInput.string()},
             "bad-input.txt:2: times must not decrease"}}) {
    Outcome r = cashlap(c.args);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
  }
}

TEST(Driver, ScreenshotOptionErrorsAreUsageErrorsThatTouchNothing) {
  const fs::path folder = tempDir() / "shots";
  fs::create_directories(folder);
  const fs::path fifo = tempDir() / "shot.fifo";
  // mkfifo fails if the path already exists, so a leftover must go first.
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The FIFO has no reader, so a plain open for writing would block and the run would never
  // return. The a.png cases use a usable path, which leaves the missing or malformed time, or the
  // headless mode, as the only reason to refuse.
  for (const Case& c : {
           Case{{"--screenshot", folder.string(), "--at", "1"}, "is a folder"},
           Case{{"--screenshot", fifo.string(), "--at", "1"}, "is a FIFO"},
           Case{{"--screenshot", "/dev/null", "--at", "1"}, "is a device"},
           Case{{"--screenshot", (tempDir() / "nowhere" / "a.png").string(), "--at", "1"},
                "cannot be used"},
           Case{{"--screenshot", (tempDir() / "a.png").string()}, "needs --at"},
           Case{{"--screenshot", (tempDir() / "a.png").string(), "--at", "x"}, "--at wants"},
           Case{{"--headless", "--screenshot", (tempDir() / "a.png").string(), "--at", "1"},
                "needs a window"},
       }) {
    SCOPED_TRACE(c.message);
    Outcome r = cashlap(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  // Checked after all the cases: the folder is still empty, the FIFO is still a FIFO and no
  // picture was created.
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_FALSE(fs::exists(tempDir() / "a.png"));
}

TEST(Driver, SmallSceneTraceShowsALevelLoadedThenFailedByAnger) {
  // The bot clicks "play" on the start screen once the screen has had time to show: the screen
  // fades out and a second later the UI entry point starts the level through
  // Gamemanager.LoadLevel(); three protesters then raise the temper until the twenty-first report
  // fails the level.
  const fs::path trace = tempDir() / "flow.jsonl";
  Outcome r =
      cashlap({"--headless", "--scene", CASHLAP_TEST_DATA_DIR "/flow_scene.json", "--seconds", "40",
               "--trace", trace.string(), "--prefs", prefs("flow.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto ls = lines(slurp(trace));
  ASSERT_GT(ls.size(), 2u);
  EXPECT_NE(ls.front().find("\"ev\":\"run\""), std::string::npos);
  EXPECT_NE(ls.back().find("\"ev\":\"end\""), std::string::npos);
  std::vector<std::string> flow;
  int tempers = 0;
  for (const std::string& l : ls) {
    ASSERT_EQ(l.rfind("{\"t\":", 0), 0u) << l;
    if (l.find("\"ev\":\"temper\"") != std::string::npos) {
      // Keeps the first report and the one at 100. The eighteen between are counted but left out,
      // so the positions checked in flow below stay fixed.
      if (++tempers == 1 || l.find("\"value\":100") != std::string::npos) flow.push_back(l);
      continue;
    }
    if (l.find("\"ev\":\"status\"") != std::string::npos ||
        l.find("\"ev\":\"level\"") != std::string::npos ||
        l.find("\"name\":\"WrongSound\"") != std::string::npos)
      flow.push_back(l);
    // Stops after the row has been added to flow, so later events affect neither flow nor the
    // temper count. This is also why the sound is looked for in all the rows further down.
    if (l.find("\"ev\":\"status\",\"value\":\"Gameover\"") != std::string::npos) break;
  }
  auto has = [](const std::string& l, const char* s) { return l.find(s) != std::string::npos; };
  // Guards the indexing up to flow[5].
  ASSERT_GE(flow.size(), 6u);
  EXPECT_TRUE(has(flow[0], "\"ev\":\"status\",\"value\":\"InLevel\""));
  EXPECT_TRUE(has(flow[1], "\"ev\":\"level\",\"op\":\"load\",\"index\":0"));
  EXPECT_TRUE(has(flow[2], "\"ev\":\"temper\",\"value\":5"));
  EXPECT_TRUE(has(flow[3], "\"ev\":\"temper\",\"value\":100"));
  EXPECT_TRUE(has(flow[4], "\"ev\":\"level\",\"op\":\"fail\",\"index\":0"));
  EXPECT_TRUE(has(flow[5], "\"ev\":\"status\",\"value\":\"Gameover\""));
  // "WrongSound" follows the status change in the same frame.
  bool wrong = false;
  for (const std::string& l : ls) wrong |= has(l, "\"name\":\"WrongSound\"");
  EXPECT_TRUE(wrong);
  // Steps of 5 from 5 to 100 make twenty reports.
  EXPECT_EQ(tempers, 20);  // 5 ... 100: the twenty-first report fails instead
}

TEST(Driver, SameSeedGivesTheSameTraceAndAnotherSeedAnotherOne) {
  auto run = [](const std::string& seed, const std::string& name) {
    const fs::path t = tempDir() / name;
    Outcome r = cashlap({"--headless", "--seconds", "60", "--seed", seed, "--trace", t.string(),
                         "--prefs", prefs(name + ".prefs")});
    EXPECT_EQ(r.status, 0) << r.err;
    return slurp(t);
  };
  const std::string a = run("5", "a.jsonl"), b = run("5", "b.jsonl"), c = run("6", "c.jsonl");
  // Two missing traces would both read as empty and compare equal, so the length is checked before
  // the comparison.
  EXPECT_GT(lines(a).size(), 100u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(Driver, ScriptedPointerPressesThePushButton) {
  // A script replaces the bot, so nothing starts a level; a tap on the push button (seen at
  // 270, 808 on a 540x960 screen) in the menu only plays "Push", and a tap beside it nothing.
  const fs::path input = tempDir() / "tap.txt";
  std::ofstream(input) << "1.0 down 270 808\n1.2 up\n2.0 down 40 40\n2.2 up\n";
  const fs::path trace = tempDir() / "tap.jsonl";
  Outcome r = cashlap({"--headless", "--seconds", "3", "--input", input.string(), "--trace",
                       trace.string(), "--prefs", prefs("tap.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string t = slurp(trace);
  EXPECT_EQ(t.find("\"ev\":\"send\""), std::string::npos);
  EXPECT_EQ(t.find("\"ev\":\"level\""), std::string::npos);
  int pushes = 0;
  for (const std::string& l : lines(t))
    if (l.find("\"name\":\"Push\"") != std::string::npos) {
      ++pushes;
      // The comma after the 1 matters: without it, a time such as 1.1 would match too.
      EXPECT_NE(l.find("\"t\":1,"), std::string::npos) << l;  // on the frame of the tap
    }
  // One in total, so the second tap, beside the button, added none.
  EXPECT_EQ(pushes, 1);
}

TEST(Driver, ScriptedTapOnTheStartScreensPlayButtonStartsTheLevel) {
  // The play button of the bundled start screen sits at (270, 540) on a 540x960 screen (top-left
  // origin). A press and release on it hides the start screen, and one second after the click
  // the level loads; a press on it released beside it, or a tap beside it, starts nothing.
  struct Case {
    const char* name;
    const char* script;
    bool starts;
  };
  const Case cases[] = {
      {"tap", "1.0 down 270 540\n1.1 up\n", true},
      {"dragged-off", "1.0 down 270 540\n1.05 move 270 700\n1.1 up\n", false},
      {"beside", "1.0 down 100 540\n1.1 up\n", false},
  };
  for (const Case& c : cases) {
    const fs::path input = tempDir() / (std::string(c.name) + ".txt");
    std::ofstream(input) << c.script;
    const fs::path trace = tempDir() / (std::string(c.name) + ".jsonl");
    Outcome r = cashlap({"--headless", "--seconds", "3", "--input", input.string(), "--trace",
                         trace.string(), "--prefs", prefs(std::string(c.name) + ".json")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string load, click;
    for (const std::string& l : lines(slurp(trace))) {
      // Load keeps the last matching row and click the first. Either stays empty if no such row
      // exists, which is what the cases that start nothing expect.
      if (l.find("\"ev\":\"level\",\"op\":\"load\"") != std::string::npos) load = l;
      if (l.find("\"name\":\"Click\"") != std::string::npos && click.empty()) click = l;
    }
    if (!c.starts) {
      EXPECT_EQ(load, "") << c.name;
      EXPECT_EQ(click, "") << c.name;
      continue;
    }
    ASSERT_NE(click, "") << "the hide routine's click sound answers the tap at once";
    // The release is at 1.1 s, not the press at 1.0 s, so this shows that the release triggers the
    // click. With no comma in the prefix, a time like 1.11 passes as well.
    EXPECT_EQ(click.rfind("{\"t\":1.1", 0), 0u) << click;
    ASSERT_NE(load, "") << "the level starts";
    // 1.1 s for the release plus the one second of delay gives 2.1 s, well inside the 3 s run.
    EXPECT_EQ(load.rfind("{\"t\":2.1", 0), 0u) << load;
  }
}

TEST(SoundExport, EveryBundledSoundBecomesAPlayableWav) {
  const fs::path dir = tempDir() / "sounds";
  // The test does not create this folder itself, so the listing below depends on the program
  // having made it.
  Outcome r = runProgram(CASHLAP_BINARY_DIR "/app/cashlap-sounds", {dir.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string data = slurp(e.path());
    // A plain PCM WAV header takes 44 bytes, so a larger file holds at least some sample data.
    ASSERT_GT(data.size(), 44u) << e.path();
    EXPECT_EQ(data.substr(0, 4), "RIFF");
    // Bytes 4 to 7 hold a size that differs from file to file, so the comparison skips them.
    EXPECT_EQ(data.substr(8, 8), "WAVEfmt ");
    ++files;
  }
  // The single clips, the variants of "Money", "Angry" and "Horn", the music and the template.
  EXPECT_GE(files, 35);
  EXPECT_TRUE(fs::exists(dir / "BgMusic.wav"));
  // Without a target folder the exporter ends with 2, the same status cashlap gives for usage
  // errors.
  EXPECT_EQ(runProgram(CASHLAP_BINARY_DIR "/app/cashlap-sounds", {}).status, 2);
}

// The mix of a busy level (a light, heavy traffic, bikes, a crowd), captured through the loopback
// renderer as a player would hear it: sound is there and nothing reaches full scale.
TEST(SoundCapture, BusyLevelIsHeardAndStaysUnderFullScale) {
  const fs::path wav = tempDir() / "busy.wav";
  fs::remove(wav);
  const std::string p = prefs("capture.json");
  std::ofstream(p) << "{\"Level\": 6}";
  const std::string capture = CASHLAP_BINARY_DIR "/app/cashlap-capture";
  Outcome r = runProgram(capture, {"--headless", "--wav", wav.string(), "--seconds", "25", "--seed",
                                   "1", "--prefs", p});
  if (r.status == 1 && r.err.find("loopback renderer is not available") != std::string::npos)
    GTEST_SKIP() << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string data = slurp(wav);
  ASSERT_GT(data.size(), 44u);
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(data[at]) |
                                 static_cast<unsigned char>(data[at + 1]) << 8);
  };
  EXPECT_EQ(data.substr(0, 4), "RIFF");
  EXPECT_EQ(u16(22), 2u);                      // stereo
  EXPECT_EQ(u16(24) | u16(26) << 16, 44100u);  // Hz
  EXPECT_EQ(u16(34), 16u);
  EXPECT_EQ(data.size() - 44, 25u * 44100u * 4u);
  double peak = 0, sum = 0;
  const std::size_t n = (data.size() - 44) / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::int16_t>(u16(44 + 2 * i));
    const double a = std::fabs(v / 32768.0);
    peak = std::max(peak, a);
    sum += a * a;
  }
  EXPECT_LT(peak, 0.891) << "the mix reaches -1 dBFS";
  EXPECT_GT(std::sqrt(sum / double(n)), 0.03) << "the mix is nearly silent";

  // A file that exists is never overwritten; --wav is required.
  Outcome again = runProgram(capture, {"--wav", wav.string(), "--seconds", "1"});
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.err.find("exists"), std::string::npos) << again.err;
  EXPECT_EQ(slurp(wav), data);
  EXPECT_EQ(runProgram(capture, {"--seconds", "1"}).status, 2);
}

TEST(Driver, BadPathsAndRunLengthsExitWithTwoTouchingNothing) {
  // Each of these used to block, run forever, read a folder as an empty script, move a
  // folder or device aside, or lose the trace and report success.
  const fs::path folder = tempDir() / "a-folder";
  fs::create_directories(folder);
  std::ofstream(folder / "inside") << "x";
  const fs::path pipe = tempDir() / "a-pipe";
  fs::remove(pipe);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path device = tempDir() / "a-device";
  fs::remove(device);
  fs::create_symlink("/dev/null", device);
  const std::string savedPrefs = prefs("untouched.json");
  fs::remove(savedPrefs);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c : {
           Case{{"--input", folder.string()}, "--input " + folder.string() + ": is a folder"},
           Case{{"--input", pipe.string()}, "--input " + pipe.string() + ": is a pipe"},
           Case{{"--scene", pipe.string()}, "--scene " + pipe.string() + ": is a pipe"},
           Case{{"--prefs", folder.string()}, "--prefs " + folder.string() + ": is a folder"},
           Case{{"--prefs", pipe.string()}, "--prefs " + pipe.string() + ": is a pipe"},
           Case{{"--prefs", device.string()}, "--prefs " + device.string() + ": is a device"},
           Case{{"--dt", "1e-300"}, "--dt wants seconds"},
           Case{{"--seconds", "1e20"}, "would run more than"},
           Case{{"--frames", "18446744073709551615"}, "--frames wants a whole number up to"},
           Case{{"--dt", "0.5"}, "--dt wants seconds from 1e-06 to 0.1"},
           Case{{"--trace", "/dev/full"}, "/dev/full: the trace could not be written"},
       }) {
    std::vector<std::string> args{"--headless", "--prefs", savedPrefs};
    if (c.args[0] != "--seconds" && c.args[0] != "--frames") {
      args.push_back("--frames");
      args.push_back("2");
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome r = cashlap(args);
    EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.args[1] << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_FALSE(fs::exists(savedPrefs)) << c.args[0] << " " << c.args[1];
  }
  // Everything named is where and what it was, and nothing was set aside beside it.
  EXPECT_EQ(slurp(folder / "inside"), "x");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  EXPECT_EQ(fs::read_symlink(device), "/dev/null");
  for (const auto& e : fs::directory_iterator(tempDir()))
    EXPECT_EQ(e.path().string().find(".corrupt"), std::string::npos) << e.path();
}

// Values and paths of every kind that a command line can hold: each is refused in one line
// (its value escaped and shortened), with the right exit status, before anything is written;
// an existing trace file, the progress file and the user's folders stay as they were.
TEST(Driver, BadValuesAndPathsAreOneClearLineAndTouchNothing) {
  const fs::path dir = tempDir() / "edges";
  fs::create_directories(dir);
  const fs::path folder = dir / "folder";
  fs::create_directories(folder);
  const fs::path fifo = dir / "fifo";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path oldTrace = dir / "old.jsonl";
  const std::string keep = "{\"ev\":\"kept\"}\n";
  const std::string savedPrefs = (dir / "prefs.json").string();
  const std::string longValue(100000, 'a');
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  std::vector<Case> cases = {
      {{"--seed", ""}, 2, "--seed wants a whole number, got ''"},
      {{"--seed", "-1"}, 2, "--seed wants a whole number"},
      {{"--seed", "7x"}, 2, "got '7x'"},
      {{"--seed", "99999999999999999999999"}, 2, "--seed wants a whole number"},
      {{"--dt", "nan"}, 2, "--dt wants seconds"},
      {{"--dt", "-0.01"}, 2, "--dt wants seconds"},
      {{"--dt", "0.01s"}, 2, "got '0.01s'"},
      {{"--seconds", "inf"}, 2, "--seconds wants seconds >= 0"},
      {{"--seconds", "-3"}, 2, "--seconds wants seconds >= 0"},
      {{"--seconds", "1e400"}, 2, "--seconds wants seconds >= 0"},
      {{"--frames", "-5"}, 2, "--frames wants a whole number"},
      {{"--frames", "2.5"}, 2, "--frames wants a whole number"},
      {{"--screen", "100x"}, 2, "--screen wants WxH"},
      {{"--screen", "8x8"}, 2, "--screen wants WxH"},
      {{"--safe-area", "1,2,3"}, 2, "--safe-area wants L,R,T,B"},
      {{"--bot", "off\n"}, 2, "got 'off\\n'"},
      {{"--bot", "\x1b[31mred"}, 2, "got '\\x1b[31mred'"},
      {{"--bot", longValue}, 2, "got '" + std::string(60, 'a') + "...'"},
      {{"--bogus\x01"}, 2, "unknown option '--bogus\\x01'"},
      {{"--scene", ""}, 2, "--scene needs a non-empty value"},
      {{"--scene", folder.string()}, 2, "is a folder, not a regular file"},
      {{"--scene", (dir / "missing.json").string()}, 3, "missing.json"},
      {{"--scene", "/nonexistent.json"}, 3, "/nonexistent.json"},
      {{"--input", "/dev/full"}, 2, "is a device, not a regular file"},
      {{"--input", (dir / "no-such-script.txt").string()}, 3, "no-such-script.txt: cannot be read"},
      {{"--prefs", fifo.string()}, 2, "is a pipe, not a regular file"},
      {{"--prefs", "/dev/full"}, 2, "is a device, not a regular file"},
      {{"--prefs", "/dev/full/prefs.json"}, 2, "/dev/full is not a folder"},
      {{"--prefs", (dir / "old.jsonl" / "sub" / "p.json").string()},
       2,
       "old.jsonl is not a folder"},
      {{"--trace", folder.string()}, 2, "is a folder"},
      {{"--trace", (dir / "nowhere" / "t.jsonl").string()}, 2, "does not exist"},
      {{"--trace", fifo.string()}, 2, "is a pipe that no one reads"},
      {{"--trace", "/dev/full"}, 2, "/dev/full: the trace could not be written"},
      {{"--screenshot", (dir / "s.png").string(), "--at", "1e9"}, 2, "would run more than"},
      {{"--screenshot", (dir / "s.png").string(), "--at", "5", "--seconds", "1"},
       2,
       "--at 5 is after the run's end (--seconds 1)"},
      {{"--screenshot", (dir / "s.png").string(), "--at", "5", "--frames", "3"},
       2,
       "--at 5 is after the run's end (--frames 3"},
      {{"--screenshot", (dir / "s.png").string(), "--at", "nan"}, 2, "--at wants seconds"},
      {{"--screenshot", "/dev/full", "--at", "1"}, 2, "is a device"},
  };
  if (::geteuid() != 0) {  // the superuser writes anywhere
    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    cases.push_back({{"--trace", (locked / "t.jsonl").string()}, 2, "cannot be written"});
    cases.push_back({{"--prefs", (locked / "new" / "p.json").string()}, 2, "cannot be written"});
    cases.push_back(
        {{"--screenshot", (locked / "s.png").string(), "--at", "1"}, 2, "cannot be written"});
  }
  for (const Case& c : cases) {
    std::ofstream(oldTrace) << keep;
    fs::remove(savedPrefs);
    auto given = [&](const char* flag) {
      return std::find(c.args.begin(), c.args.end(), flag) != c.args.end();
    };
    std::vector<std::string> args;
    const bool window = c.args[0] == "--screenshot";
    if (!window) args.push_back("--headless");
    if (!given("--prefs")) args.insert(args.end(), {"--prefs", savedPrefs});
    if (!window && !given("--frames") && !given("--seconds"))
      args.insert(args.end(), {"--frames", "2"});
    if (!given("--trace")) args.insert(args.end(), {"--trace", oldTrace.string()});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string shown = c.args[0] + " " + (c.args.size() > 1 ? c.args[1].substr(0, 40) : "");
    SCOPED_TRACE(shown);
    Outcome r = cashlap(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_LT(r.err.size(), 300u);
    EXPECT_EQ(slurp(oldTrace), keep);
    EXPECT_FALSE(fs::exists(savedPrefs));
  }
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(fs::is_fifo(fifo));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().rfind(".old.jsonl", 0), std::string::npos) << e.path();
}

// Only a person's window run keeps its progress in the user's data folder: a run that the bot,
// a script or a screenshot plays keeps it in memory unless --prefs names a file.
TEST(Driver, RunsThatNoPersonPlaysLeaveTheUsersDataFolderAlone) {
  const fs::path home = tempDir() / "home";
  const fs::path xdg = home / "data";
  const fs::path script = tempDir() / "one-tap.txt";
  std::ofstream(script) << "0.1 down 270 480\n0.2 up\n";
  struct Case {
    std::vector<std::string> args;
    bool savesInData;
  };
  for (const Case& c : {
           Case{{"--headless", "--seconds", "30"}, false},
           Case{{"--headless", "--bot", "random", "--seconds", "5"}, false},
           Case{{"--hidden", "--frames", "5"}, false},
           Case{{"--bot", "careful", "--frames", "5"}, false},
           Case{{"--input", script.string(), "--frames", "5"}, false},
           Case{{"--frames", "5"}, true},
       }) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    fs::remove_all(home);
    fs::create_directories(xdg);
    Outcome r =
        cashlap(c.args, environment({"HOME=" + home.string(), "XDG_DATA_HOME=" + xdg.string(),
                                     "SDL_VIDEODRIVER=offscreen", kNoLeakCheck}));
    ASSERT_EQ(r.status, 0) << r.err;
    if (c.savesInData) {
      EXPECT_TRUE(fs::exists(xdg / "cashlap" / "prefs.json"));
      EXPECT_NE(r.out.find("progress: saved to " + (xdg / "cashlap" / "prefs.json").string()),
                std::string::npos)
          << r.out;
    } else {
      EXPECT_TRUE(fs::is_empty(xdg));
      for (const auto& e : fs::recursive_directory_iterator(home))
        EXPECT_TRUE(e.is_directory()) << e.path();
      EXPECT_NE(r.out.find("progress: kept in memory"), std::string::npos) << r.out;
    }
  }
}

// Without a display (and without SDL_VIDEODRIVER) the game runs headless and says so once; a
// window run without a sound card says so in one line of its own, not the sound libraries'.
TEST(Driver, NoDisplayRunsHeadlessAndNoSoundCardIsOneWarning) {
  const fs::path p = tempDir() / "nodisplay.json";
  Outcome r = cashlap({"--seconds", "2", "--prefs", p.string()},
                      environment({}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
  EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.out.find("played 2 s of game time headless"), std::string::npos) << r.out;

  Outcome w = cashlap({"--hidden", "--frames", "3", "--prefs", p.string()},
                      environment({"SDL_VIDEODRIVER=offscreen", kNoLeakCheck}));
  EXPECT_EQ(w.status, 0) << w.err;
  EXPECT_LE(lines(w.err).size(), 1u) << w.err;
  EXPECT_EQ(w.err.find("ALSA lib"), std::string::npos) << w.err;
  EXPECT_EQ(w.err.find("AL lib"), std::string::npos) << w.err;
}

// The account of a run says what a player would: the levels cleared or failed, where the
// progress went and how to see the game; not frames, speed-ups or the code's own names.
TEST(Driver, TheAccountOfARunSpeaksOfLevelsAndProgress) {
  const fs::path p = tempDir() / "account.json";
  fs::remove(p);
  Outcome failed = cashlap(
      {"--headless", "--scene", CASHLAP_TEST_DATA_DIR "/flow_scene.json", "--seconds", "40"});
  ASSERT_EQ(failed.status, 0) << failed.err;
  EXPECT_NE(failed.out.find("failed level 1"), std::string::npos) << failed.out;
  EXPECT_NE(failed.out.find("progress: kept in memory"), std::string::npos) << failed.out;
  // The hint names the program as it was started, so that it can be pasted as it stands.
  EXPECT_NE(failed.out.find("SDL_VIDEODRIVER=offscreen " CASHLAP_BINARY_DIR
                            "/app/cashlap --screenshot shot.png --at 5"),
            std::string::npos)
      << failed.out;
  Outcome cleared = cashlap({"--headless", "--seconds", "90", "--prefs", p.string()});
  ASSERT_EQ(cleared.status, 0) << cleared.err;
  EXPECT_NE(cleared.out.find("cleared levels 1 and 2;"), std::string::npos) << cleared.out;
  EXPECT_NE(cleared.out.find("progress: saved to " + p.string()), std::string::npos) << cleared.out;
  for (const char* jargon : {"frames", "real time", "Transting", "InLevel", "Gameover"}) {
    EXPECT_EQ(failed.out.find(jargon), std::string::npos) << jargon << "\n" << failed.out;
    EXPECT_EQ(cleared.out.find(jargon), std::string::npos) << jargon << "\n" << cleared.out;
  }
}

/// The program as a child whose standard output (or error) is read line by line as it comes.
struct Child {
  pid_t pid = 0;
  std::FILE* watched = nullptr;
  fs::path other;  // where the stream not watched goes

  Child(std::vector<std::string> args, bool watchOut, std::vector<std::string> env) {
    other = tempDir() / (watchOut ? "child-err.txt" : "child-out.txt");
    std::vector<std::string> argv{CASHLAP_BINARY_DIR "/app/cashlap"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], watchOut ? 1 : 2);
    posix_spawn_file_actions_addopen(&fa, watchOut ? 2 : 1, other.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addclose(&fa, fds[1]);
    EXPECT_EQ(posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), cenv.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    watched = ::fdopen(fds[0], "r");
  }

  /// Reads until a line holds `marker`; false when the stream ended first.
  bool waitFor(const std::string& marker, std::string& text) {
    char* line = nullptr;
    std::size_t cap = 0;
    bool found = false;
    while (!found && ::getline(&line, &cap, watched) > 0) {
      text += line;
      found = std::string(line).find(marker) != std::string::npos;
    }
    std::free(line);
    return found;
  }

  /// Reads the rest of the stream and waits for the end; the exit status, or -1 when a signal
  /// ended the process instead of the program.
  int finish(std::string& text) {
    for (int c; (c = std::fgetc(watched)) != EOF;) text += static_cast<char>(c);
    std::fclose(watched);
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
};

// SIGINT and SIGTERM end a run at any point (while it loads, in a window, headless) as its end
// would: exit 128 + the signal, the trace closed with its "end", the account said. The moment
// is one the game's own output marks.
TEST(Driver, SigintAndSigtermEndARunCleanlyAtAnyPoint) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool watchOut;  // the marker is on standard output (the trace), else on standard error
    std::string marker;
    int signal;
  };
  const std::string trace = (tempDir() / "signal.jsonl").string();
  const std::string p = (tempDir() / "signal-prefs.json").string();
  const Case cases[] = {
      {"headless, in play",
       {"--headless", "--seconds", "3000", "--trace", "-", "--prefs", p},
       true,
       "\"ev\":\"send\"",
       SIGTERM},
      {"window, while loading",
       {"--hidden", "--verbose", "--dt", "0.02", "--frames", "3000", "--trace", trace, "--prefs",
        p},
       false,
       "info: window ",
       SIGINT},
      {"window, in play",
       {"--hidden", "--bot", "careful", "--dt", "0.02", "--frames", "30000", "--trace", "-",
        "--prefs", p},
       true,
       "\"ev\":\"send\"",
       SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(trace);
    Child child(c.args, c.watchOut, environment({"SDL_VIDEODRIVER=offscreen", kNoLeakCheck}));
    std::string text;
    ASSERT_TRUE(child.waitFor(c.marker, text)) << text;
    ASSERT_EQ(::kill(child.pid, c.signal), 0);
    const int status = child.finish(text);
    EXPECT_EQ(status, 128 + c.signal) << text;
    const std::string traceText = c.watchOut ? text : slurp(trace);
    const auto ls = lines(traceText);
    ASSERT_FALSE(ls.empty());
    EXPECT_NE(ls.back().find("\"ev\":\"end\""), std::string::npos) << ls.back();
    EXPECT_EQ(ls.back().find("\"frames\":3000}"), std::string::npos) << "ran to its end";
    const std::string account = c.watchOut ? slurp(child.other) : text + slurp(child.other);
    EXPECT_NE(account.find(c.signal == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM"),
              std::string::npos)
        << account;
    if (fs::exists(p)) {
      EXPECT_EQ(slurp(p).rfind("{", 0), 0u) << "progress file whole";
    }
  }
}

// The capture always plays headless, whatever a display offers: the WAV holds exactly the game
// time asked, its progress stays in memory, and its --help is its own.
TEST(SoundCapture, WritesExactlyTheSecondsAskedAndLeavesTheProgressAlone) {
  const std::string capture = CASHLAP_BINARY_DIR "/app/cashlap-capture";
  const fs::path home = tempDir() / "capture-home";
  fs::remove_all(home);
  fs::create_directories(home);
  const fs::path wav = tempDir() / "window.wav";
  fs::remove(wav);
  const auto env = environment({"HOME=" + home.string(), "XDG_DATA_HOME=" + home.string(),
                                "SDL_VIDEODRIVER=offscreen", kNoLeakCheck});
  Outcome r = runProgram(capture, {"--wav", wav.string(), "--seconds", "3"}, env);
  if (r.status == 1 && r.err.find("loopback renderer is not available") != std::string::npos)
    GTEST_SKIP() << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fs::file_size(wav) - 44, 3u * 44100u * 4u);
  // (The sound library's own client may leave its settings there; the game leaves nothing.)
  for (const auto& e : fs::recursive_directory_iterator(home))
    EXPECT_EQ(fs::relative(e.path(), home).string().find("cashlap"), std::string::npos) << e.path();

  Outcome help = runProgram(capture, {"--help"}, env);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: cashlap-capture", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--wav FILE"), std::string::npos);
  EXPECT_NE(help.out.find("WAV file"), std::string::npos);
  for (const char* windowOnly : {"--screenshot FILE", "--hidden", "Opens a window"})
    EXPECT_EQ(help.out.find(windowOnly), std::string::npos) << windowOnly;

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c : {
           Case{{"--wav", (tempDir() / "nowhere" / "a.wav").string()}, "does not exist"},
           Case{{"--wav", "/dev/full"}, "exists; give a new file name"},
           Case{{"--wav", (tempDir() / "b.wav").string(), "--screenshot", "s.png", "--at", "1"},
                "runs headless only"},
           Case{{"--wav", (tempDir() / "b.wav").string(), "--bot", "x\ny"}, "got 'x\\ny'"},
       }) {
    Outcome bad = runProgram(capture, c.args, env);
    EXPECT_EQ(bad.status, 2) << bad.err;
    EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
    EXPECT_EQ(lines(bad.err).size(), 1u) << bad.err;
  }
  EXPECT_FALSE(fs::exists(tempDir() / "b.wav"));
}

}  // namespace
