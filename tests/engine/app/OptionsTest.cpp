/*
 * Checks how command-line words become run options, and how a text script of timed pointer events
 * is parsed and then played into a scene's input. The option tests go through one helper that
 * builds an argument vector, then look at either the parsed values or a fragment of the error
 * message. The script tests parse text first, hand the resulting events to a system added to a
 * test scene, and step that scene at a fixed 0.1 s, so which events have fired follows from the
 * number of steps taken.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/app/Options.h"
#include "engine/app/PointerScript.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestScene.h"

namespace {

// Puts a program name in front, as a real argv has, and registers "--autoplay" as the one extra
// option the parser accepts. The vector is taken by value so the c_str() pointers stay valid until
// the parser returns. There is no closing null pointer, so argc alone marks the end.
eng::Result<eng::Options> parse(std::vector<std::string> args) {
  std::vector<const char*> argv{"cashlap"};
  for (auto& a : args) argv.push_back(a.c_str());
  return eng::parseOptions(static_cast<int>(argv.size()), argv.data(), {"--autoplay"});
}

TEST(Options, GoodCommandLine) {
  auto o = parse({"--headless", "--scene", "s.json", "--seed", "7", "--dt", "0.02", "--frames",
                  "100", "--input", "in.txt", "--trace", "-", "--prefs", "p.json", "--screen",
                  "720x1280", "--autoplay"});
  ASSERT_TRUE(o) << o.error().message;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->scene, "s.json");
  EXPECT_EQ(o->seed, 7u);
  EXPECT_FLOAT_EQ(o->dt, 0.02f);
  EXPECT_EQ(*o->frames, 100u);
  EXPECT_EQ(o->trace, "-");
  EXPECT_EQ(o->screenWidth, 720);
  EXPECT_EQ(o->screenHeight, 1280);
  EXPECT_EQ(o->extra, std::vector<std::string>{"--autoplay"});
  EXPECT_TRUE(o->dtGiven);
  // A second command line is needed because a screenshot is refused together with --headless,
  // which the first one uses.
  auto w = parse({"--screenshot", "shot.png", "--at", "2.5", "--safe-area", "0,0,90,60", "--hidden",
                  "--gles"});
  ASSERT_TRUE(w) << w.error().message;
  EXPECT_EQ(w->screenshot, "shot.png");
  EXPECT_DOUBLE_EQ(*w->at, 2.5);
  EXPECT_EQ(w->safeInsets, (std::array<float, 4>{0.f, 0.f, 90.f, 60.f}));
  EXPECT_TRUE(w->hidden);
  EXPECT_TRUE(w->gles);
  // With no arguments, dt still has a value, 1/60 s, so dtGiven is what tells the default from a
  // step the user asked for.
  auto d = parse({});
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->dtGiven);
  EXPECT_FLOAT_EQ(d->dt, 1.f / 60.f);
  EXPECT_EQ(d->screenWidth, 540);
  EXPECT_EQ(d->screenHeight, 960);
}

// The message is a fragment searched for inside the real error, so a row can quote only the part
// it cares about. An empty one would match any error.
struct BadArgs {
  std::vector<std::string> args;
  std::string message;
};

class OptionsErrorTest : public ::testing::TestWithParam<BadArgs> {};

TEST_P(OptionsErrorTest, UsageErrorsSayWhatIsWrong) {
  auto o = parse(GetParam().args);
  ASSERT_FALSE(o);
  EXPECT_NE(o.error().message.find(GetParam().message), std::string::npos) << o.error().message;
}

// The frame limit is checked on the product of the options, not only on --frames: 1e6 s at 0.001 s
// is 1e9 frames, and the default 120 s at 1e-6 s is 1.2e8, both over 1e8. 18446744073709551615
// still fits in 64 bits, so it is the limit that refuses it. Insets fail as soon as they use up
// one side exactly: 300 + 240 = 540 wide, or 150 + 150 = 300 high.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsErrorTest,
    ::testing::Values(BadArgs{{"--bogus"}, "unknown option '--bogus'"},
                      BadArgs{{"--seed"}, "--seed needs a value"},
                      BadArgs{{"--seed", "-1"}, "--seed wants a whole number"},
                      BadArgs{{"--seed", "99999999999999999999999"}, "--seed wants a whole number"},
                      BadArgs{{"--dt", "0"}, "--dt wants seconds from 1e-06 to 0.1"},
                      BadArgs{{"--dt", "1e-300"}, "--dt wants seconds from"},
                      // Above the frame-time cap game time would outrun physics.
                      BadArgs{{"--dt", "0.1000001"}, "--dt wants seconds from"},
                      BadArgs{{"--dt", "1"}, "--dt wants seconds from"},
                      BadArgs{{"--dt", "nan"}, "--dt wants seconds"},
                      BadArgs{{"--dt", "0.1x"}, "--dt wants seconds"},
                      BadArgs{{"--frames", "1e3"}, "--frames wants a whole number"},
                      BadArgs{{"--frames", "18446744073709551615"},
                              "--frames wants a whole number up to 100000000"},
                      BadArgs{{"--frames", "100000001"}, "up to 100000000"},
                      BadArgs{{"--seconds", "1e20"}, "would run more than 100000000 frames"},
                      BadArgs{{"--seconds", "1e6", "--dt", "0.001"}, "would run more than"},
                      BadArgs{{"--dt", "1e-6"}, "--seconds 120 at --dt 1e-06 would run more"},
                      BadArgs{{"--seconds", "-2"}, "--seconds wants seconds >= 0"},
                      BadArgs{{"--screen", "540"}, "--screen wants WxH"},
                      BadArgs{{"--screen", "0x960"}, "--screen wants WxH"},
                      BadArgs{{"--scene", ""}, "needs a non-empty value"},
                      BadArgs{{"--frames", "3", "--seconds", "2"}, "either --frames or --seconds"},
                      BadArgs{{"--screenshot", "a.png"}, "--screenshot needs --at"},
                      BadArgs{{"--at", "1"}, "--at needs --screenshot"},
                      BadArgs{{"--screenshot", "a.png", "--at", "-1"}, "--at wants seconds >= 0"},
                      BadArgs{{"--screenshot", "a.png", "--at", "1", "--headless"},
                              "--screenshot needs a window"},
                      BadArgs{{"--screenshot", "", "--at", "1"}, "needs a non-empty value"},
                      BadArgs{{"--safe-area", "1,2,3"}, "--safe-area wants L,R,T,B"},
                      BadArgs{{"--safe-area", "1,2,3,4,5"}, "--safe-area wants L,R,T,B"},
                      BadArgs{{"--safe-area", "1,-2,3,4"}, "--safe-area wants L,R,T,B"},
                      BadArgs{{"--safe-area", "1,,3,4"}, "--safe-area wants L,R,T,B"},
                      BadArgs{{"--safe-area", "300,240,0,0"}, "leaves nothing of a 540x960"},
                      BadArgs{{"--screen", "400x300", "--safe-area", "0,0,150,150"},
                              "leaves nothing of a 400x300"}));

// A screenshot must fall inside the run: the last frame of --frames or the time of --seconds
// still takes it, anything after is refused, as is a time no run may reach.
TEST(Options, ScreenshotTimeMustFallInsideTheRun) {
  struct Row {
    std::vector<std::string> args;
    const char* error;  // nullptr: accepted
  };
  for (const Row& r : {
           // At the default 1/60 s step, 1 s is frame 60, so a run of 60 frames reaches it and one
           // of 59 does not. With neither --frames nor --seconds the default length does not bound
           // --at: 1e6 s at 0.1 s is 1e7 frames and passes, while 1e9 s at 1/60 s is 6e10 and is
           // over the limit.
           Row{{"--at", "1", "--frames", "60"}, nullptr},
           Row{{"--at", "1", "--frames", "59"}, "--at 1 is after the run's end (--frames 59"},
           Row{{"--at", "0", "--frames", "0"}, nullptr},
           Row{{"--at", "1", "--seconds", "1"}, nullptr},
           Row{{"--at", "1.01", "--seconds", "1"}, "--at 1.01 is after the run's end"},
           Row{{"--at", "1e9"}, "--at 1e+09 at --dt 0.0166667 would run more than 100000000"},
           Row{{"--at", "1e6", "--dt", "0.1"}, nullptr},
       }) {
    std::vector<std::string> args{"--screenshot", "a.png"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    auto o = parse(args);
    // Reads the words by position, so a row must hold two or four of them, with --at and its value
    // first.
    SCOPED_TRACE(r.args[1] + " " + (r.args.size() > 2 ? r.args[2] + " " + r.args[3] : ""));
    if (!r.error) {
      EXPECT_TRUE(o) << o.error().message;
    } else {
      ASSERT_FALSE(o);
      EXPECT_NE(o.error().message.find(r.error), std::string::npos) << o.error().message;
    }
  }
}

TEST(Options, ValuesInMessagesAreEscapedAndShortened) {
  struct Row {
    std::string value;
    std::string shown;
  };
  // The limit of 60 counts characters of the input, not of the escaped text: in the last row the
  // 60th is a newline, shown as two characters, and the one after it becomes the dots. UTF-8 bytes
  // pass through unescaped. The row with a zero byte gives its length, since the string would
  // otherwise end at "x".
  for (const Row& r : {
           Row{"careful", "careful"},
           Row{"", ""},
           Row{"off\n", "off\\n"},
           Row{"a\tb\\c", "a\\tb\\\\c"},
           Row{std::string("x\0y", 3), "x\\x00y"},
           Row{"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
           Row{"caf\xc3\xa9", "caf\xc3\xa9"},
           Row{std::string(60, 'a'), std::string(60, 'a')},
           Row{std::string(100000, 'a'), std::string(60, 'a') + "..."},
           Row{std::string(59, 'a') + "\n\n", std::string(59, 'a') + "\\n..."},
       }) {
    EXPECT_EQ(eng::shownValue(r.value), r.shown) << r.shown;
  }
}

TEST(Options, FrameCountOfARun) {
  struct Row {
    std::vector<std::string> args;
    std::uint64_t frames;
  };
  // No arguments means 120 s at 1/60 s, 7200 frames. A part step counts as a whole frame, so 0.55
  // s at 0.1 s, 5.5 steps, gives 6. An explicit --frames is taken as it is, whatever the step.
  for (const Row& r :
       {Row{{}, 7200u}, Row{{"--seconds", "1"}, 60u}, Row{{"--seconds", "0.5", "--dt", "0.1"}, 5u},
        Row{{"--seconds", "0.55", "--dt", "0.1"}, 6u}, Row{{"--seconds", "0"}, 0u},
        Row{{"--frames", "7", "--dt", "0.1"}, 7u}, Row{{"--frames", "100000000"}, 100000000u}}) {
    auto o = parse(r.args);
    ASSERT_TRUE(o) << o.error().message;
    EXPECT_EQ(eng::frameCount(*o), r.frames) << (r.args.empty() ? "" : r.args[0]);
  }
}

TEST(PointerScript, ParsesAndReportsTheBadLine) {
  auto ok =
      eng::PointerScript::parse("# press\n0.5 down 270 100\n0.6 move 280 110\n\n1 up\n", "in");
  ASSERT_TRUE(ok) << ok.error().message;
  // Five lines give three events, because the comment and the blank line add none.
  ASSERT_EQ(ok->size(), 3u);
  EXPECT_EQ((*ok)[2].kind, eng::PointerScript::Event::Kind::Up);
  struct Bad {
    const char* text;
    const char* message;
  };
  // Errors start with the name passed to parse and a line number counted from 1. In the row with
  // two events the second line is blamed, as its time, 1, is below the 2 before it.
  for (const Bad& b :
       {Bad{"x down 1 2", "in:1: expected a time"}, Bad{"1 down 1", "in:1: expected 'T down X Y'"},
        Bad{"1 up 3", "in:1: expected 'T up'"}, Bad{"1 jump", "in:1: unknown action 'jump'"},
        Bad{"2 down 1 1\n1 up", "in:2: times must not decrease"},
        Bad{"-1 up", "in:1: expected a time"}}) {
    auto r = eng::PointerScript::parse(b.text, "in");
    ASSERT_FALSE(r) << b.text;
    EXPECT_NE(r.error().message.find(b.message), std::string::npos) << r.error().message;
  }
}

TEST(PointerScript, InAWindowScalesItsPointsToTheWindowsScreen) {
  // A script written for 540x960 drives a 1080x1920 drawable (a high-DPI window) at the same
  // places, and leaves the window's size alone.
  test::TestScene ts;
  ts.dt = 0.1f;
  auto events = eng::PointerScript::parse("0.1 down 270 240\n", "in");
  ASSERT_TRUE(events);
  ts.scene.input().setScreenSize({1080.f, 1920.f});
  // The size is the one the script was written for, and false keeps the script from imposing it on
  // the input.
  ts.scene.addSystem(std::make_unique<eng::PointerScript>(*events, eng::Vec2(540, 960), false));
  ts.step();
  EXPECT_EQ(ts.scene.input().screenSize(), eng::Vec2(1080.f, 1920.f));
  // Both sides double: x is 270 * 2 = 540, and y is 240 * 2 = 480 from the top, which is 1920 -
  // 480 = 1440 from the bottom.
  EXPECT_EQ(ts.scene.input().touchPosition(), eng::Vec2(540.f, 1440.f));
  EXPECT_EQ(ts.scene.input().mousePosition(), eng::Vec2(540.f, 1440.f));
}

TEST(PointerScript, DrivesMouseAndTouchWithABottomLeftOrigin) {
  test::TestScene ts;
  ts.dt = 0.1f;
  auto events = eng::PointerScript::parse("0.2 down 100 900\n0.3 move 110 800\n0.5 up\n", "in");
  ASSERT_TRUE(events);
  ts.scene.addSystem(std::make_unique<eng::PointerScript>(*events, eng::Vec2(540, 960)));
  ts.step();  // 0.1
  EXPECT_FALSE(ts.scene.input().mouseButton(0));
  ts.step();  // 0.2
  EXPECT_TRUE(ts.scene.input().mouseButton(0));
  EXPECT_EQ(ts.scene.input().touchCount(), 1);
  // Script points count y from the top and input from the bottom, so 900 becomes 960 - 900 = 60,
  // and the later 800 becomes 160.
  EXPECT_FLOAT_EQ(ts.scene.input().touchPosition().y, 60.f);
  ts.step();  // 0.3
  EXPECT_FLOAT_EQ(ts.scene.input().mousePosition().x, 110.f);
  EXPECT_FLOAT_EQ(ts.scene.input().mousePosition().y, 160.f);
  // Two steps, because no event falls at 0.4 s and the release comes at 0.5 s. It must end both
  // the mouse button and the touch.
  ts.step(2);  // 0.5
  EXPECT_FALSE(ts.scene.input().mouseButton(0));
  EXPECT_EQ(ts.scene.input().touchCount(), 0);
}

}  // namespace
