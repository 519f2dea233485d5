// The cashlap program as a user runs it: exit codes, messages, the trace, determinism.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

Outcome runProgram(const std::string& program, std::vector<std::string> args) {
  const fs::path out = tempDir() / "out.txt", err = tempDir() / "err.txt";
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  // These pointers refer to the strings inside argv, so argv must not change or go away before the
  // spawn. The closing null pointer marks the end of the list for the child.
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The redirections take effect in the child alone, so the test's own output is untouched.
  // O_TRUNC drops the text of the previous run, which would otherwise trail behind a shorter one.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  Outcome r;
  // posix_spawn returns 0 on success and an error number otherwise. It takes the program as a path
  // and does not search PATH.
  if (posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), environ) == 0) {
    int st = 0;
    waitpid(pid, &st, 0);
    // A normal exit keeps its code, while death by a signal is moved above 128: signal 11 becomes
    // 139. A crash therefore can't pass for the usage status 2 or the content status 3.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  posix_spawn_file_actions_destroy(&fa);
  // Read only after waitpid, when the child has finished writing.
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

Outcome cashlap(std::vector<std::string> args) {
  return runProgram(CASHLAP_BINARY_DIR "/app/cashlap", std::move(args));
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
  Outcome version = cashlap({"--version"});
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(version.out.rfind("cashlap ", 0), 0u);
  // An unknown option, an option without its value, a zero time step, and two run lengths at once.
  // The first entry spells out its type because the element type is deduced from it.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--bogus"},
                                       {"--frames"},
                                       {"--dt", "0"},
                                       {"--frames", "1", "--seconds", "1"}}) {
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
  // The bot clicks "play" on the start screen after a second: the screen fades out and a
  // second later the UI entry point starts the level through Gamemanager.LoadLevel();
  // three protesters then raise the temper until the twenty-first report fails the level.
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

}  // namespace
