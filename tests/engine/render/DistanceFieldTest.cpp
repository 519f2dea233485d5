/*
 * Checks DistanceField::fromCoverage, which turns an antialiased coverage image into a distance
 * field of one byte per pixel, against two references. The first test draws shapes whose distance
 * is known from a formula; the second rasterizes glyphs of a real font and compares with the field
 * that stb_truetype computes from their outlines. Both turn the stored bytes back into pixels and
 * limit the worst and the mean error within 4 pixels of the outline.
 */
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/render/detail/DistanceField.h"

namespace {

// The byte stored for a point on the outline. Values rise towards the inside by kPerPixel for each
// pixel, so 2 pixels inside gives 160 and 2 pixels outside gives 96.
constexpr float kOnEdge = 128.f;
constexpr float kPerPixel = 16.f;  // 8 pixels either way before clamping

using Shape = std::function<float(float x, float y)>;  // signed distance, negative inside

// Coverage of each pixel by 16x16 samples, and the exact distance at each pixel's centre.
void render(const Shape& shape, int n, std::vector<std::uint8_t>& coverage,
            std::vector<float>& exact) {
  coverage.assign(static_cast<std::size_t>(n * n), 0);
  exact.assign(static_cast<std::size_t>(n * n), 0.f);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int in = 0;
      for (int sy = 0; sy < 16; ++sy)
        for (int sx = 0; sx < 16; ++sx)
          in += shape(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 16.f,
                      static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 16.f) < 0.f;
      const auto i = static_cast<std::size_t>(y * n + x);
      // Scales 0 to 256 hits onto 0 to 255, so a full pixel still fits the byte; 128 hits give
      // 127.5, which rounds to 128.
      coverage[i] = static_cast<std::uint8_t>(std::lround(static_cast<float>(in) * 255.f / 256.f));
      exact[i] = shape(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    }
}

TEST(DistanceField, MatchesTheExactDistanceOfSimpleShapes) {
  const int n = 48;
  struct Case {
    const char* what;
    Shape shape;
  };
  // The normal (cos a, sin a) has length 1, so the result is a true distance in pixels from a line
  // through the centre (24, 24), moved by offset.
  const auto plane = [](float angleDeg, float offset) {
    const float a = angleDeg * 3.14159265f / 180.f;
    return [=](float x, float y) {
      return std::cos(a) * (x - 24.f) + std::sin(a) * (y - 24.f) - offset;
    };
  };
  const Case cases[] = {
      {"a disc", [](float x, float y) { return std::hypot(x - 24.3f, y - 23.8f) - 12.5f; }},
      {"a ring",
       [](float x, float y) { return std::abs(std::hypot(x - 24.f, y - 24.f) - 12.f) - 4.f; }},
      {"an edge on pixel boundaries", plane(0.f, 0.f)},
      {"an edge across pixels", plane(0.f, 0.3f)},
      {"a slanted edge", plane(30.f, 0.1f)},
      {"a diagonal edge", plane(45.f, 0.f)},
      {"a box",
       [](float x, float y) {
         // The half sizes are 10 and 6.5. Outside, the positive parts of qx and qy give the
         // distance to the edge or corner; inside, the larger negative one does. At the centre
         // that is max(-10, -6.5) = -6.5.
         const float qx = std::abs(x - 24.f) - 10.f, qy = std::abs(y - 24.f) - 6.5f;
         return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f);
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> cov, field;
    std::vector<float> exact;
    render(c.shape, n, cov, exact);
    eng::detail::DistanceField::fromCoverage(cov.data(), n, n, kOnEdge, kPerPixel, field);
    ASSERT_EQ(field.size(), cov.size());
    float worst = 0.f, sum = 0.f;
    int count = 0;
    // Pixels whose nearest outline point lies inside the image (the shapes run past it).
    for (int y = 6; y < n - 6; ++y)
      for (int x = 6; x < n - 6; ++x) {
        const auto i = static_cast<std::size_t>(y * n + x);
        if (std::abs(exact[i]) > 4.f) continue;
        // The subtraction is turned round because the exact distance is negative inside while
        // bytes grow there: 160 becomes -2.
        const float got = (kOnEdge - static_cast<float>(field[i])) / kPerPixel;
        worst = std::max(worst, std::abs(got - exact[i]));
        sum += std::abs(got - exact[i]);
        ++count;
      }
    // Keeps the mean from dividing by zero and the test from passing without having compared a
    // pixel.
    ASSERT_GT(count, 0) << c.what;
    EXPECT_LT(worst, 0.5f) << c.what;  // convex corners are the worst
    EXPECT_LT(sum / static_cast<float>(count), 0.07f) << c.what;
  }
}

TEST(DistanceField, AgreesWithTheAnalyticFieldOfRealGlyphs) {
  std::ifstream in(std::string(CASHLAP_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf",
                   std::ios::binary);
  const std::vector<unsigned char> ttf{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
  stbtt_fontinfo info{};
  ASSERT_TRUE(stbtt_InitFont(&info, ttf.data(), 0));
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, 40.f);
  const int pad = 5;
  for (int cp : {int{'A'}, int{'g'}, int{'@'}, int{'S'}, 0xE9, int{'%'}}) {
    const int glyph = stbtt_FindGlyphIndex(&info, cp);
    // The reference: the face library's own field, computed from the outline itself.
    int rw = 0, rh = 0, rx = 0, ry = 0;
    unsigned char* ref =
        stbtt_GetGlyphSDF(&info, scale, glyph, pad, 128, kPerPixel, &rw, &rh, &rx, &ry);
    ASSERT_NE(ref, nullptr);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    // The bitmap box fits the ink tightly, so a margin is added on each side to give the field
    // room outside the outline.
    const int w = x1 - x0 + 2 * pad, h = y1 - y0 + 2 * pad;
    std::vector<std::uint8_t> cov(static_cast<std::size_t>(w * h), 0), field;
    stbtt_vertex* shape = nullptr;
    const int vertices = stbtt_GetGlyphShape(&info, glyph, &shape);
    // The target has the size of the ink but the row stride of the padded image. Its first pixel
    // lies pad rows down and pad columns in, which leaves the margin at zero.
    stbtt__bitmap target{x1 - x0, y1 - y0, w, cov.data() + pad * w + pad};
    stbtt_Rasterize(&target, 0.05f, shape, vertices, scale, scale, 0.f, 0.f, x0, y0, 1, nullptr);
    stbtt_FreeShape(&info, shape);
    eng::detail::DistanceField::fromCoverage(cov.data(), w, h, kOnEdge, kPerPixel, field);
    float worst = 0.f, sum = 0.f;
    int count = 0;
    for (int y = 0; y < rh; ++y)
      for (int x = 0; x < rw; ++x) {
        // Both images are placed relative to the glyph's origin, the reference at (rx, ry) and
        // this one at (x0 - pad, y0 - pad). The difference maps a reference pixel to its
        // counterpart, and pixels without one are skipped.
        const int mx = x + rx - (x0 - pad), my = y + ry - (y0 - pad);
        if (mx < 0 || my < 0 || mx >= w || my >= h) continue;
        const float want = (static_cast<float>(ref[y * rw + x]) - 128.f) / kPerPixel;
        if (std::abs(want) > 4.f) continue;
        const float got =
            (static_cast<float>(field[static_cast<std::size_t>(my * w + mx)]) - 128.f) / kPerPixel;
        worst = std::max(worst, std::abs(got - want));
        sum += std::abs(got - want);
        ++count;
      }
    stbtt_FreeSDF(ref, nullptr);
    ASSERT_GT(count, 100) << cp;
    EXPECT_LT(worst, 0.75f) << cp;
    EXPECT_LT(sum / static_cast<float>(count), 0.08f) << cp;
  }
}

}  // namespace
