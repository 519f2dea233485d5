// Pure screen math shared by the backends, and where a screenshot may go.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/AppBackend.h"
#include "engine/app/ScreenMath.h"
#include "engine/app/Screenshot.h"
#include "engine/scene/Input.h"

namespace {

namespace fs = std::filesystem;
using eng::Rect;
using eng::Vec2;
using eng::Vec4;

// The expected rectangles are written as lower-left and upper-right corners, not as a corner and a
// size. For the notch case the top edge is 2340 - 132 = 2208 and the bottom edge is 63.
TEST(ScreenMath, SafeAreaIsTheScreenLessItsInsets) {
  struct Case {
    const char* name;
    Vec2 screen;
    Vec4 insets;  // left, right, top, bottom
    Rect safe;
  };
  // In the crossing case the left edge would be 80 and the right edge 100 - 40 = 60. Both move to
  // the midpoint 70, which leaves a rectangle of no width instead of a negative one.
  for (const Case& c : {
           Case{"none", {540, 960}, {0, 0, 0, 0}, {{0, 0}, {540, 960}}},
           Case{"notch and home bar", {1080, 2340}, {0, 0, 132, 63}, {{0, 63}, {1080, 2208}}},
           Case{"landscape notch", {2340, 1080}, {132, 132, 0, 63}, {{132, 63}, {2208, 1080}}},
           Case{"negative insets count as none", {540, 960}, {-5, 0, -1, 0}, {{0, 0}, {540, 960}}},
           Case{"insets that cross meet in the middle",
                {100, 100},
                {80, 40, 0, 0},
                {{70, 0}, {70, 100}}},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eng::insetSafeArea(c.screen, c.insets), c.safe);
  }
}

TEST(ScreenMath, WindowPointsAndTouchesBecomeDrawablePixelsFromTheBottomLeft) {
  struct Case {
    const char* name;
    Vec2 point;  // points, top-left origin
    Vec2 window;
    Vec2 drawable;
    Vec2 pixels;
  };
  // Each axis is scaled by drawable over window, and y is flipped. High-DPI: x is 100 * 2 = 200
  // and y is 1920 - 200 * 2 = 1520. With a window of size zero the scale counts as 1, so there is
  // no division by zero and y is 0 - 4 = -4.
  for (const Case& c : {
           Case{"top-left corner", {0, 0}, {540, 960}, {540, 960}, {0, 960}},
           Case{"bottom-right corner", {540, 960}, {540, 960}, {540, 960}, {540, 0}},
           Case{"high-DPI doubles", {100, 200}, {540, 960}, {1080, 1920}, {200, 1520}},
           Case{"fractional scale", {10, 10}, {400, 400}, {600, 600}, {15, 585}},
           Case{"zero-sized window keeps the point", {3, 4}, {0, 0}, {0, 0}, {3, -4}},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eng::windowPointToPixels(c.point, c.window, c.drawable), c.pixels);
  }
  // Touches come as fractions of the screen with y from the top: 0.25 * 1080 = 270 and (1 - 0.5) *
  // 1920 = 960.
  EXPECT_EQ(eng::touchToPixels({0.25f, 0.5f}, {1080, 1920}), Vec2(270, 960));
  EXPECT_EQ(eng::touchToPixels({0.f, 0.f}, {540, 960}), Vec2(0, 960));
  EXPECT_EQ(eng::touchToPixels({1.5f, -0.2f}, {540, 960}), Vec2(540, 960));  // held at the edge
}

TEST(HeadlessBackend, GivesItsFixedScreenAndSafeAreaAndNoEventsOrGl) {
  auto b = eng::makeHeadlessBackend({720, 1560}, {0, 0, 90, 40});
  eng::Input in;
  eng::AppEvents ev;
  ev.quit = true;  // stale: poll starts afresh
  b->poll(in, ev);
  EXPECT_EQ(in.screenSize(), Vec2(720, 1560));
  // The insets are left, right, top, bottom, so the area runs from y = 40 up to 1560 - 90 = 1470.
  EXPECT_EQ(in.safeArea(), (Rect{{0, 40}, {720, 1470}}));
  EXPECT_FALSE(ev.quit || ev.focusChanged || ev.togglePause || ev.actionHeld);
  EXPECT_EQ(b->drawableSize(), Vec2(720, 1560));
  EXPECT_EQ(b->glLoader(), nullptr);
}

// Gives each test a fresh folder, named after the process id so that test processes running side
// by side do not share it.
class ScreenshotPath : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("cashlap-shotpath-" + std::to_string(getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    std::error_code ec;
    // Write permission is restored first because entries cannot be removed from a folder without
    // it. The error code absorbs the failure in a test that never made "locked", where the
    // throwing form would break the teardown.
    fs::permissions(dir / "locked", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
};

TEST_F(ScreenshotPath, RefusesEverythingButAWritableFileOrANewNameInAWritableFolder) {
  std::ofstream(dir / "old.png") << "old";
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "old.png", dir / "link.png");
  fs::create_directory(dir / "locked");
  // Read and search without write: the folder can be looked into, but no new name can be made in
  // it.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  std::ofstream(dir / "readonly.png") << "ro";
  // The permission is taken away after the content is written, since the file could not be opened
  // for writing afterwards.
  fs::permissions(dir / "readonly.png", fs::perms::owner_read);
  const bool root = ::geteuid() == 0;  // root may write anywhere
  struct Case {
    fs::path path;
    bool ok;
    const char* message;
  };
  // The link points to old.png, which is accepted under its own name, so that refusal is about the
  // link itself. The last two rows expect success for root, whom file permissions do not stop.
  for (const Case& c : {
           Case{dir / "new.png", true, ""},
           Case{dir / "old.png", true, ""},
           Case{dir / "folder", false, "is a folder"},
           Case{dir / "fifo", false, "is a FIFO"},
           Case{"/dev/null", false, "is a device"},
           Case{dir / "link.png", false, "is a symbolic link"},
           Case{dir / "missing" / "a.png", false, "cannot be used"},
           Case{dir / "old.png" / "a.png", false, "cannot be"},
           Case{dir / "locked" / "a.png", root, "cannot be written"},
           Case{dir / "readonly.png", root, "cannot be written"},
       }) {
    SCOPED_TRACE(c.path.string());
    auto r = eng::checkScreenshotPath(c.path.string());
    EXPECT_EQ(r.ok(), c.ok);
    if (!r.ok()) {
      EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().message;
      // The reason must fit on one line.
      EXPECT_EQ(r.error().message.find('\n'), std::string::npos);
    }
  }
}

TEST_F(ScreenshotPath, WritesAPngOverAFileAndLeavesNothingBehindOnFailure) {
  // Four bytes for each pixel of a 2x2 picture, 16 in all.
  const std::vector<std::uint8_t> px(2 * 2 * 4, 200);
  const fs::path p = dir / "shot.png";
  std::ofstream(p) << "old";
  ASSERT_TRUE(eng::writePng(p.string(), px, 2, 2));
  std::ifstream in(p, std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  // These eight bytes are the signature that opens every PNG file, so the old text has been
  // replaced.
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
  // A picture of the wrong size is refused, and the file stays as it was.
  EXPECT_FALSE(eng::writePng(p.string(), px, 3, 2));
  // A 3x2 picture needs 24 bytes and px has 16. A size above 8 shows that the earlier picture is
  // still there, not an empty file or a bare signature.
  EXPECT_GT(fs::file_size(p), 8u);
  // A FIFO that takes the name after the check is not written into, nor replaced.
  fs::remove(p);
  // Nobody reads from this FIFO, so an ordinary blocking open for writing would hang here rather
  // than fail.
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  auto r = eng::writePng(p.string(), px, 2, 2);
  EXPECT_FALSE(r);
  EXPECT_TRUE(fs::is_fifo(p));
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1);  // the FIFO only: no temporary file left
}

}  // namespace
