/*
 * Tests sprite pictures from both sources: shapes generated in code and image files read from
 * disk. The generated ones are probed through their alpha, by points in shape space or by
 * comparing whole pictures. The file tests write small images into a temporary folder, then load
 * them directly or through a scene text that names them. Failures are checked by their messages,
 * which must say which file or which JSON path was refused.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/load/SceneLoader.h"
#include "engine/render/SpriteImage.h"

namespace {

using eng::ImagePixels;
using eng::ImageShape;
using eng::Vec2;

constexpr int kSide = 64;

// Alpha at a point of the image in shape space ([-1, 1] per axis, y up).
int alphaAt(const ImagePixels& img, Vec2 p) {
  // Maps -1..1 to columns 0..63, so x = 0.9 gives 1.9 * 0.5 * 64 = 60.8, column 60. The clamp
  // matters at x = 1, which would give column 64, one past the end.
  const int col = std::clamp(static_cast<int>((p.x + 1.f) * 0.5f * kSide), 0, kSide - 1);
  // Rows count downwards while y points up, hence the flip: y = 0.8 falls in row 6, near the top.
  const int row = std::clamp(static_cast<int>((1.f - p.y) * 0.5f * kSide), 0, kSide - 1);
  return img.rgba[static_cast<std::size_t>((row * kSide + col) * 4 + 3)];
}

TEST(SpriteImage, GeneratedShapesCoverWhatTheirNamesSay) {
  struct Case {
    ImageShape shape;
    std::vector<Vec2> inside, outside;
  };
  const Case cases[] = {
      {ImageShape::Square, {{0.f, 0.f}, {-0.98f, 0.98f}, {0.98f, -0.98f}}, {}},
      {ImageShape::Circle, {{0.f, 0.f}, {0.9f, 0.f}, {0.f, -0.9f}}, {{0.9f, 0.9f}, {-0.9f, -0.9f}}},
      {ImageShape::RoundedRect, {{0.f, 0.f}, {0.9f, 0.f}, {0.7f, 0.7f}}, {{0.98f, 0.98f}}},
      {ImageShape::Triangle,
       {{0.f, 0.f}, {0.f, 0.8f}, {-0.7f, -0.6f}},
       {{-0.8f, 0.6f}, {0.8f, 0.6f}}},
      {ImageShape::Diamond,
       {{0.f, 0.f}, {0.85f, 0.f}, {0.f, 0.85f}},
       {{0.7f, 0.7f}, {-0.7f, -0.7f}}},
      {ImageShape::Ring, {{0.74f, 0.f}, {0.f, -0.74f}}, {{0.f, 0.f}, {0.2f, 0.2f}, {0.95f, 0.95f}}},
      {ImageShape::Star, {{0.f, 0.f}, {0.f, 0.8f}, {0.8f, 0.2f}}, {{0.53f, 0.6f}, {0.f, -0.8f}}},
      {ImageShape::Banknote,
       {{0.f, 0.f}, {0.9f, 0.4f}, {-0.9f, -0.4f}},
       {{0.f, 0.7f}, {0.f, -0.7f}}},
  };
  for (const Case& c : cases) {
    const ImagePixels img = eng::generateShape(c.shape, kSide);
    ASSERT_EQ(img.width, kSide);
    ASSERT_EQ(img.height, kSide);
    ASSERT_EQ(img.rgba.size(), static_cast<std::size_t>(kSide * kSide * 4));
    const int s = static_cast<int>(c.shape);
    // Alpha must be exactly 255 inside and 0 outside, so the sample points have to stay clear of
    // the soft edges. A point moved too near an outline fails even when the shape is right.
    for (Vec2 p : c.inside) EXPECT_EQ(alphaAt(img, p), 255) << s << " at " << p.x << "," << p.y;
    for (Vec2 p : c.outside) EXPECT_EQ(alphaAt(img, p), 0) << s << " at " << p.x << "," << p.y;
  }
}

TEST(SpriteImage, ShapesDifferFromEachOtherAndHaveSoftEdges) {
  std::vector<ImagePixels> all;
  // The loop takes Banknote as the last enumerator and values without gaps; a shape added after it
  // would not be compared. The checks below also rely on this order, with the circle at index 1
  // and the banknote at the back.
  for (int s = 0; s <= static_cast<int>(ImageShape::Banknote); ++s)
    all.push_back(eng::generateShape(static_cast<ImageShape>(s), kSide));
  for (std::size_t a = 0; a < all.size(); ++a) {
    for (std::size_t b = a + 1; b < all.size(); ++b) {
      int differ = 0;
      // Only alpha is compared, starting at byte 3 of each pixel, so two shapes must differ in
      // outline and not merely in colour.
      for (std::size_t i = 3; i < all[a].rgba.size(); i += 4)
        differ += std::abs(all[a].rgba[i] - all[b].rgba[i]) > 128 ? 1 : 0;
      // 64 * 64 / 20 is 204, so at least 205 pixels must change clearly between any two shapes.
      EXPECT_GT(differ, kSide * kSide / 20) << a << " vs " << b;
    }
  }
  // The circle's edge is anti-aliased: partly covered pixels exist.
  int partial = 0;
  for (std::size_t i = 3; i < all[1].rgba.size(); i += 4)
    partial += all[1].rgba[i] > 10 && all[1].rgba[i] < 245 ? 1 : 0;
  EXPECT_GT(partial, 20);
  // The banknote carries darker markings (the tint multiplies them).
  const ImagePixels& note = all.back();
  // Only fully opaque pixels count, which keeps the soft outline from passing as a marking. Red
  // alone is read as the brightness.
  int darker = 0;
  for (std::size_t i = 0; i < note.rgba.size(); i += 4)
    darker += note.rgba[i + 3] == 255 && note.rgba[i] < 200 ? 1 : 0;
  EXPECT_GT(darker, 50);
}

TEST(SpriteImage, BakesItsShapeOnFirstUseUnlessGivenPixels) {
  eng::SpriteImage img;
  img.shape = ImageShape::Ring;
  img.resolution = 16;
  // Shape and resolution are set before this first call, since it is the one that bakes the
  // picture.
  const ImagePixels& p = img.pixels();
  EXPECT_EQ(p.width, 16);
  EXPECT_EQ(p.rgba, eng::generateShape(ImageShape::Ring, 16).rgba);
  eng::SpriteImage loaded;
  loaded.setPixels(ImagePixels{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}});
  EXPECT_EQ(loaded.pixels().width, 2);
  // Byte 4 is the red of the second pixel, so the given bytes come back unchanged and no shape is
  // baked over them.
  EXPECT_EQ(loaded.pixels().rgba[4], 5);
}

// A folder of image files for one test, removed afterwards.
struct ImageDir {
  // The process id keeps test processes that run at the same time out of each other's folders.
  // Within one process each ImageDir has the same path, so two must not be alive together: the
  // first one destroyed would delete the other's files.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("cashlap-images-" + std::to_string(::getpid()));
  ImageDir() { std::filesystem::create_directories(dir); }
  ~ImageDir() { std::filesystem::remove_all(dir); }
  std::string png(const std::string& name, int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // Byte i holds i * 7 modulo 256, so a test can work out the value expected at any offset.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7);
    const std::string path = (dir / name).string();
    stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
    return path;
  }
  std::string text(const std::string& name, const std::string& body) {
    const std::string path = (dir / name).string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path) << body;
    return path;
  }
};

TEST(SpriteImage, ReadsPngFilesAndRefusesBadOrOversizedOnes) {
  ImageDir d;
  auto ok = eng::loadImageFile(d.png("small.png", 3, 2));
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->width, 3);
  EXPECT_EQ(ok->height, 2);
  ASSERT_EQ(ok->rgba.size(), 24u);
  // Byte 5 is the green of the second pixel in the top row, written as 5 * 7 = 35. With the rows
  // swapped it would be byte 17, 17 * 7 = 119.
  EXPECT_EQ(ok->rgba[5], 35) << "rows top first, as written";
  struct Case {
    const char* what;
    std::string path;
    const char* says;
  };
  const Case cases[] = {
      {"too wide", d.png("wide.png", eng::kMaxImageSide + 1, 1), "4097x1"},
      {"not a picture", d.text("notes.png", "just some words"), "not a readable image"},
      {"missing", (d.dir / "absent.png").string(), "cannot open"},
      {"a folder", d.dir.string(), "cannot open"},
  };
  for (const Case& c : cases) {
    auto r = eng::loadImageFile(c.path);
    ASSERT_FALSE(r) << c.what;
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the path.
    EXPECT_EQ(r.error().message.rfind(c.path + ": ", 0), 0u) << r.error().message;
    EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
  }
}

TEST(SpriteImage, SceneFileImagesAreShapesOrFilesBesideTheScene) {
  ImageDir d;
  d.png("badge.png", 4, 4);
  // This file is never written. The loader gets the scene as text and uses the path to find
  // badge.png in the same folder.
  const std::string scenePath = (d.dir / "scene.json").string();
  auto scene = eng::loadSceneText(R"({"format": 1, "images": {
      "Light": {"tint": [1, 0, 0, 1], "shape": "Star", "resolution": 32},
      "Plain": {},
      "Badge": {"file": "badge.png"}}})",
                                  scenePath);
  ASSERT_TRUE(scene) << scene.error().message;
  auto& assets = (*scene)->assets();
  const auto* light = assets.find<eng::SpriteImage>("Light");
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->shape, ImageShape::Star);
  EXPECT_EQ(light->pixels().width, 32);
  EXPECT_EQ(light->tint, eng::Color(1.f, 0.f, 0.f, 1.f));
  EXPECT_EQ(assets.find<eng::SpriteImage>("Plain")->shape, ImageShape::Square);
  EXPECT_EQ(assets.find<eng::SpriteImage>("Badge")->pixels().width, 4);

  struct Case {
    const char* images;
    const char* says;
  };
  // Each entry breaks one rule: an unknown shape, a resolution out of range, a file and a shape
  // together, an absent file and an unknown field. The expected text starts with the JSON path, so
  // the message must point at the faulty place.
  const Case bad[] = {
      {R"({"X": {"shape": "Hexagon"}})", "$.images.X.shape: unknown shape \"Hexagon\""},
      {R"({"X": {"resolution": 0}})", "$.images.X.resolution: expected a side of 1 to 1024"},
      {R"({"X": {"file": "badge.png", "shape": "Star"}})", "$.images.X: an image is either"},
      {R"({"X": {"file": "nowhere.png"}})", "$.images.X.file: "},
      {R"({"X": {"size": 3}})", "$.images.X"},
  };
  for (const Case& c : bad) {
    // Wraps the fragment into a whole scene, so that the images are the only thing that can be
    // refused.
    auto r =
        eng::loadSceneText(std::string(R"({"format": 1, "images": )") + c.images + "}", scenePath);
    ASSERT_FALSE(r) << c.images;
    EXPECT_EQ(r.error().message.find('\n'), std::string::npos) << "one line";
    EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
  }
}

}  // namespace
