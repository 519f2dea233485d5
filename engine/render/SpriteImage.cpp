#include "engine/render/SpriteImage.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace eng {

namespace {

constexpr std::array<std::string_view, 10> kShapeNames = {
    "Square", "Circle", "RoundedRect", "Triangle", "Diamond",
    "Ring",   "Star",   "Banknote",    "Cross",    "Hand"};

// Signed distance to a box of half size `half` with rounded corners. The box is shrunk by
// `radius`, then the result is grown back by it: with half 0.96 and radius 0.3, p = (1, 0) gives q
// = (0.34, -0.66) and 0.34 - 0.3 = 0.04 outside.
float boxDistance(Vec2 p, Vec2 half, float radius) {
  const Vec2 q = glm::abs(p) - half + Vec2(radius);
  return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

// Equilateral triangle pointing up, circumradius about r.
float triangleDistance(Vec2 p, float r) {
  const float k = std::sqrt(3.f);
  p.x = std::abs(p.x) - r;
  p.y = p.y + r / k;
  // Folds the point across the triangle's symmetry so that one edge stands for all three.
  if (p.x + k * p.y > 0.f) p = Vec2(p.x - k * p.y, -k * p.x - p.y) / 2.f;
  p.x -= std::clamp(p.x, -2.f * r, 0.f);
  return -glm::length(p) * (p.y < 0.f ? -1.f : 1.f);
}

// Five-pointed star, outer radius r, inner radius r * rf, one point up.
float starDistance(Vec2 p, float r, float rf) {
  const Vec2 k1(0.809016994375f, -0.587785252292f);
  const Vec2 k2(-k1.x, k1.y);
  p.x = std::abs(p.x);
  // With the mirror in x, these two reflections fold the star onto one half edge, so a single
  // segment distance is enough.
  p -= 2.f * std::max(glm::dot(k1, p), 0.f) * k1;
  p -= 2.f * std::max(glm::dot(k2, p), 0.f) * k2;
  p.x = std::abs(p.x);
  p.y -= r;
  const Vec2 ba = rf * Vec2(-k1.y, k1.x) - Vec2(0.f, 1.f);
  const float h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.f, r);
  return glm::length(p - ba * h) * ((p.y * ba.x - p.x * ba.y) < 0.f ? -1.f : 1.f);
}

// Signed distance (negative inside) of the shape at p in [-1, 1]^2, y up; `shade` gets the
// brightness of the point (1 = white) for shapes with inner markings.
float shapeDistance(ImageShape s, Vec2 p, float& shade) {
  shade = 1.f;
  switch (s) {
    case ImageShape::Square:
      return boxDistance(p, Vec2(1.f), 0.f);
    case ImageShape::Circle:
      return glm::length(p) - 0.96f;
    case ImageShape::RoundedRect:
      return boxDistance(p, Vec2(0.96f), 0.3f);
    case ImageShape::Triangle:
      return triangleDistance(p - Vec2(0.f, -0.2f), 1.1f);
    case ImageShape::Diamond:
      return (std::abs(p.x) + std::abs(p.y) - 0.96f) * 0.70710678f;
    case ImageShape::Ring:
      return std::abs(glm::length(p) - 0.74f) - 0.22f;
    case ImageShape::Star:
      return starDistance(p - Vec2(0.f, -0.08f), 1.f, 0.45f);
    case ImageShape::Banknote: {
      const float body = boxDistance(p, Vec2(0.96f, 0.5f), 0.06f);
      // A darker inner frame line and a darker medallion in the middle.
      const float frame = std::abs(boxDistance(p, Vec2(0.8f, 0.36f), 0.04f)) - 0.025f;
      const float medallion = std::abs(glm::length(p) - 0.22f) - 0.04f;
      if (std::min(frame, medallion) < 0.f) shade = 0.7f;
      return body;
    }
    case ImageShape::Cross: {
      // Two bars along the diagonals: an X.
      const Vec2 q = glm::abs(Vec2(p.x + p.y, p.x - p.y)) * 0.70710678f;
      return std::min(boxDistance(q, Vec2(0.2f, 1.15f), 0.1f),
                      boxDistance(q, Vec2(1.15f, 0.2f), 0.1f));
    }
    case ImageShape::Hand: {
      // A hand pointing down: the palm, the index finger below it, a thumb at the side and a
      // darker cuff at the wrist.
      const float palm = boxDistance(p - Vec2(0.05f, 0.2f), Vec2(0.45f, 0.36f), 0.18f);
      const float finger = boxDistance(p - Vec2(-0.2f, -0.5f), Vec2(0.15f, 0.48f), 0.14f);
      const float thumb = boxDistance(p - Vec2(0.55f, -0.05f), Vec2(0.13f, 0.3f), 0.12f);
      const float cuff = boxDistance(p - Vec2(0.05f, 0.8f), Vec2(0.5f, 0.16f), 0.05f);
      if (cuff < 0.f) shade = 0.72f;
      return std::min({palm, finger, thumb, cuff});
    }
  }
  return 1.f;
}

}  // namespace

const ImagePixels& SpriteImage::pixels() const {
  if (!baked_) {
    pixels_ = generateShape(shape, resolution);
    baked_ = true;
  }
  return pixels_;
}

void SpriteImage::setPixels(ImagePixels p) {
  // Earlier references from pixels() now show the new picture, but pointers into the old `rgba`
  // data no longer hold.
  pixels_ = std::move(p);
  baked_ = true;
}

ImagePixels generateShape(ImageShape shape, int size) {
  // A zero or negative size becomes 1, so the divisions by `n` below are defined.
  size = std::clamp(size, 1, kMaxImageSide);
  ImagePixels img;
  img.width = img.height = size;
  img.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  const float n = static_cast<float>(size);
  const float pixel = 2.f / n;  // one pixel in shape units
  for (int row = 0; row < size; ++row) {
    for (int col = 0; col < size; ++col) {
      // Row 0 is the top: y grows upwards in shape space.
      const Vec2 p((static_cast<float>(col) + 0.5f) / n * 2.f - 1.f,
                   1.f - (static_cast<float>(row) + 0.5f) / n * 2.f);
      float shade = 1.f;
      const float d = shapeDistance(shape, p, shade);
      // Alpha falls from 1 to 0 over one pixel centred on the edge. At size 64 a Square's
      // outermost pixel centres lie half a pixel inside, so 0.5 + 0.5 = 1 and its border stays
      // opaque.
      const float alpha = clamp01(0.5f - d / pixel);
      const auto grey = static_cast<std::uint8_t>(std::lround(shade * 255.f));
      std::uint8_t* px = &img.rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(size) +
                                    static_cast<std::size_t>(col)) *
                                   4];
      px[0] = px[1] = px[2] = grey;
      px[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.f));
    }
  }
  return img;
}

bool shapeFromName(std::string_view name, ImageShape& out) {
  for (std::size_t i = 0; i < kShapeNames.size(); ++i)
    if (kShapeNames[i] == name) {
      out = static_cast<ImageShape>(i);
      return true;
    }
  return false;
}

Result<ImagePixels> loadImageFile(const std::string& path) {
  std::error_code ec;
  // The regular file test keeps out directories, which fopen() can open on some platforms; `ec`
  // makes it report failure without throwing.
  std::FILE* f =
      std::filesystem::is_regular_file(path, ec) ? std::fopen(path.c_str(), "rb") : nullptr;
  if (!f) return Error{path + ": cannot open the image file"};
  int w = 0, h = 0, channels = 0;
  // The header first, so an oversized picture is refused before it is decoded.
  if (!stbi_info_from_file(f, &w, &h, &channels)) {
    std::fclose(f);
    return Error{path + ": not a readable image (" + stbi_failure_reason() + ")"};
  }
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
    std::fclose(f);
    return Error{path + ": the image is " + std::to_string(w) + "x" + std::to_string(h) +
                 ", expected at most " + std::to_string(kMaxImageSide) + " pixels a side"};
  }
  // stbi_info_from_file() put the file position back, so decoding starts at the header again. The
  // 4 forces RGBA output, whatever channel count the file has.
  unsigned char* data = stbi_load_from_file(f, &w, &h, &channels, 4);
  std::fclose(f);
  if (!data) return Error{path + ": not a readable image (" + stbi_failure_reason() + ")"};
  ImagePixels img;
  img.width = w;
  img.height = h;
  img.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return img;
}

}  // namespace eng
