#pragma once
#include <cstdint>
#include <vector>

namespace eng::detail {

/// Signed distance fields from anti-aliased coverage images (the font atlas' glyphs).
///
/// The distance to the outline is propagated from the edge pixels (those partly covered)
/// across the image with their nearest-edge vectors, in one raster sweep down and one up;
/// within an edge pixel the outline's place is estimated from the pixel's coverage and the
/// local gradient, so the field is accurate to a small fraction of a pixel near the outline
/// (a few hundredths on average for glyph outlines).
class DistanceField {
 public:
  /// Writes one byte per pixel of the `width` x `height` coverage image (0 = empty,
  /// 255 = covered, rows top first): `onEdge` on the outline, rising by `perPixel` for each
  /// pixel inward and falling by as much outward, clamped to 0..255. The image needs a border
  /// of at least one empty pixel. `out` is resized to fit.
  static void fromCoverage(const std::uint8_t* coverage, int width, int height, float onEdge,
                           float perPixel, std::vector<std::uint8_t>& out);
};

}  // namespace eng::detail
