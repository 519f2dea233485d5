#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/scene/Asset.h"

namespace eng {

/// An image's pixels: RGBA8, rows top row first (row 0 at v = 0), `width * height * 4` bytes.
struct ImagePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

/// The shape a generated image shows: white inside, transparent outside, with a soft edge.
enum class ImageShape : std::uint8_t {
  Square,
  Circle,
  RoundedRect,
  Triangle,
  Diamond,
  Ring,
  Star,
  Banknote,
  Cross,
  Hand,
};

/// A named picture that sprites and UI images show: a generated shape or a PNG file, tinted by
/// `tint` (the tint multiplies the pixels when drawn; it is not baked in).
class SpriteImage : public Asset {
 public:
  static constexpr const char* kAssetKind = "image";
  Color tint{1.f};
  /// Shape drawn when the image has no file.
  ImageShape shape = ImageShape::Square;
  /// Side of a generated image in pixels.
  int resolution = 64;

  /// The pixels: generated on first use from `shape` and `resolution` (read that once), or
  /// the file's as loaded. The reference stays valid as long as the image.
  const ImagePixels& pixels() const;
  /// Replaces the pixels (a loaded file); a later pixels() returns these.
  void setPixels(ImagePixels p);

 private:
  mutable ImagePixels pixels_;
  mutable bool baked_ = false;
};

/// Draws `shape` into a `size` x `size` RGBA image (white, alpha from coverage).
ImagePixels generateShape(ImageShape shape, int size);
/// The shape named `name` ("Square", "Circle", ...); false when there is none.
bool shapeFromName(std::string_view name, ImageShape& out);
/// The largest width or height a PNG file may have.
inline constexpr int kMaxImageSide = 4096;
/// Reads a PNG (or another stb_image format) as RGBA8; refuses files wider or taller than
/// kMaxImageSide and gives one line naming the file and the reason otherwise.
Result<ImagePixels> loadImageFile(const std::string& path);

}  // namespace eng
