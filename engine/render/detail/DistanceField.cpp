#include "engine/render/detail/DistanceField.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng::detail {

namespace {

constexpr float kFar = 1e6f;
constexpr float kRoot2 = 1.41421356f;
constexpr float kHalfRoot2 = 0.70710678f;

// Distance from a pixel's centre to the outline crossing it, for coverage a (0..1) and an
// outline normal (gx, gy): positive when the centre lies outside the covered part.
float edgeDistance(float gx, float gy, float a) {
  if (gx == 0.f || gy == 0.f) return 0.5f - a;
  const float len = std::sqrt(gx * gx + gy * gy);
  gx = std::abs(gx / len);
  gy = std::abs(gy / len);
  if (gx < gy) std::swap(gx, gy);
  const float a1 = 0.5f * gy / gx;
  if (a < a1) return 0.5f * (gx + gy) - std::sqrt(2.f * gx * gy * a);
  if (a < 1.f - a1) return (0.5f - a) * gx;
  return -0.5f * (gx + gy) + std::sqrt(2.f * gx * gy * (1.f - a));
}

// One way of the transform: the distance of every pixel outside the covered part to the
// outline (0 on covered pixels, the sub-pixel estimate on edge pixels).
class Propagation {
 public:
  Propagation(const std::vector<float>& a, const std::vector<float>& gx,
              const std::vector<float>& gy, int w, int h)
      : a_(a), gx_(gx), gy_(gy), w_(w), h_(h) {}

  void run(std::vector<float>& dist) {
    const std::size_t n = a_.size();
    dist.assign(n, 0.f);
    dx_.assign(n, 0);
    dy_.assign(n, 0);
    // Each source pixel's outline offset from its centre along the outline's normal: from the
    // coverage for edge pixels; half a pixel for covered ones (their outline runs along a side).
    offset_.assign(n, 0.f);
    for (std::size_t i = 0; i < n; ++i) {
      if (a_[i] <= 0.f) {
        dist[i] = kFar;
      } else if (a_[i] < 1.f) {
        offset_[i] = edgeDistance(gx_[i], gy_[i], a_[i]);
        dist[i] = offset_[i];
      } else {
        offset_[i] = -0.5f;
      }
    }
    // One sweep down and one up carry every pixel's nearest edge to it, to within a small
    // fraction of a pixel for outlines as smooth as glyphs'.
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        relax(dist, x, y, -1, 0);
        relax(dist, x, y, 0, -1);
        relax(dist, x, y, -1, -1);
        relax(dist, x, y, 1, -1);
      }
      for (int x = w_ - 1; x >= 0; --x) relax(dist, x, y, 1, 0);
    }
    for (int y = h_ - 1; y >= 0; --y) {
      for (int x = w_ - 1; x >= 0; --x) {
        relax(dist, x, y, 1, 0);
        relax(dist, x, y, 0, 1);
        relax(dist, x, y, 1, 1);
        relax(dist, x, y, -1, 1);
      }
      for (int x = 0; x < w_; ++x) relax(dist, x, y, -1, 0);
    }
  }

 private:
  // Tries the nearest edge of the neighbour at (x + ox, y + oy) for the pixel (x, y).
  void relax(std::vector<float>& dist, int x, int y, int ox, int oy) {
    const int nx = x + ox, ny = y + oy;
    if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) return;
    const std::size_t i = index(x, y), ni = index(nx, ny);
    const float old = dist[i];
    if (old <= 0.f) return;
    // The neighbour's nearest edge pixel, and the vector from it to this pixel.
    const int cx = nx - dx_[ni], cy = ny - dy_[ni];
    if (cx < 0 || cy < 0 || cx >= w_ || cy >= h_) return;
    const std::size_t c = index(cx, cy);
    if (a_[c] <= 0.f) return;  // an empty pixel offers nothing
    const int vx = x - cx, vy = y - cy;
    const float di2 = static_cast<float>(vx * vx + vy * vy);
    // The outline lies within 0.71 of the source pixel's centre: skip what cannot be nearer.
    const float reach = old + 0.71f;
    if (di2 >= reach * reach) return;
    // Next to the source its outline is seen at an angle, so the offset is taken along the
    // way to it (straight or diagonal); farther off the way runs close to the outline's normal.
    float d = 0.f;
    if (di2 > 2.f) {
      d = std::sqrt(di2) + offset_[c];
    } else {
      const float ca = std::min(a_[c], 1.f);
      if (di2 < 1.5f)
        d = 1.f + (0.5f - ca);
      else
        d = kRoot2 + (ca < 0.5f ? kHalfRoot2 - std::sqrt(ca) : std::sqrt(1.f - ca) - kHalfRoot2);
    }
    if (d >= old - 1e-3f) return;
    dist[i] = d;
    dx_[i] = vx;
    dy_[i] = vy;
  }
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
  }

  const std::vector<float>& a_;
  const std::vector<float>& gx_;
  const std::vector<float>& gy_;
  int w_, h_;
  std::vector<int> dx_, dy_;
  std::vector<float> offset_;
};

}  // namespace

void DistanceField::fromCoverage(const std::uint8_t* coverage, int width, int height, float onEdge,
                                 float perPixel, std::vector<std::uint8_t>& out) {
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<float> a(n), inv(n), gx(n, 0.f), gy(n, 0.f);
  for (std::size_t i = 0; i < n; ++i) {
    a[i] = static_cast<float>(coverage[i]) / 255.f;
    inv[i] = 1.f - a[i];
  }
  // The outline's normal in edge pixels, from a Sobel-like gradient of the coverage.
  for (int y = 1; y + 1 < height; ++y) {
    for (int x = 1; x + 1 < width; ++x) {
      const std::size_t k = static_cast<std::size_t>(y * width + x);
      if (a[k] <= 0.f || a[k] >= 1.f) continue;
      const std::size_t w = static_cast<std::size_t>(width);
      const float g1 = -a[k - w - 1] - kRoot2 * a[k - 1] - a[k + w - 1] + a[k - w + 1] +
                       kRoot2 * a[k + 1] + a[k + w + 1];
      const float g2 = -a[k - w - 1] - kRoot2 * a[k - w] - a[k - w + 1] + a[k + w - 1] +
                       kRoot2 * a[k + w] + a[k + w + 1];
      const float len = std::sqrt(g1 * g1 + g2 * g2);
      if (len > 0.f) {
        gx[k] = g1 / len;
        gy[k] = g2 / len;
      }
    }
  }
  std::vector<float> outside, inside;
  Propagation(a, gx, gy, width, height).run(outside);
  Propagation(inv, gx, gy, width, height).run(inside);
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Inside pixels measure their distance in the inverted image; an edge pixel's estimate is
    // positive in one of the two and kept from that one.
    const float d = std::max(outside[i], 0.f) - std::max(inside[i], 0.f);
    const float v = onEdge - d * perPixel;
    out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  }
}

}  // namespace eng::detail
