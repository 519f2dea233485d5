/*
 * Builds the render list of each frame and counts draw calls, triangles and uploaded bytes without
 * a GPU. Records kept across frames (buffer mirrors, static batch versions, images seen) decide
 * what counts as an upload. contextRestored() resets all of them, so the next frame starts from
 * nothing sent.
 */
#include "engine/render/DummyRenderer.h"

#include <algorithm>

#include "engine/render/PrimitiveMesh.h"
#include "engine/render/SpriteImage.h"

namespace eng {

DummyRenderer::DummyRenderer(std::unique_ptr<Font> font)
    : font_(std::move(font)),
      instances_(RenderList::kMaxInstances * sizeof(RenderInstance)),
      shadows_(RenderList::kMaxShadows * sizeof(RenderShadow)),
      worldQuads_(RenderList::kMaxQuads * 4 * sizeof(QuadVertex)),
      uiQuads_(RenderList::kMaxUiQuads * 4 * sizeof(QuadVertex)) {
  batchVersions_.reserve(64);
  images_.reserve(64);
}

Result<std::unique_ptr<DummyRenderer>> DummyRenderer::make(const std::string& fontPath) {
  std::unique_ptr<Font> font;
  if (!fontPath.empty()) {
    auto f = Font::load(fontPath);
    if (!f) return f.error();
    font = std::move(*f);
  }
  return std::make_unique<DummyRenderer>(std::move(font));
}

bool DummyRenderer::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  rgba.clear();
  width = height = 0;
  return false;
}

bool DummyRenderer::contextRestored() {
  lost_ = false;
  batchVersions_.clear();
  images_.clear();
  for (auto* m : {&instances_, &shadows_, &worldQuads_, &uiQuads_}) m->invalidate();
  return true;
}

void DummyRenderer::renderPhase(Scene& scene) {
  // Cleared before the early returns, so a frame skipped for a lost context or an empty screen
  // reports zeros.
  stats_ = {};
  if (lost_) return;
  list_.build(scene, font_.get());
  const RenderView& view = list_.view();
  if (static_cast<int>(view.screen.x) <= 0 || static_cast<int>(view.screen.y) <= 0) return;
  auto send = [](std::size_t, std::size_t) {};

  const auto quads = list_.quadVertices();
  // Four vertices make a quad. World quads must come before UI quads in the list: with 40 vertices
  // (10 quads) and the first UI batch at quad 6, 24 vertices go to the world buffer and 16 to the
  // UI one. Without a UI batch the UI part is empty.
  std::size_t uiFirst = quads.size() / 4;
  for (const QuadBatch& b : list_.quadBatches())
    if (b.ui) {
      uiFirst = b.first;
      break;
    }
  stats_.bytesUploaded += worldQuads_.update(quads.data(), uiFirst * 4 * sizeof(QuadVertex), send);
  stats_.bytesUploaded += uiQuads_.update(quads.data() + uiFirst * 4,
                                          (quads.size() - uiFirst * 4) * sizeof(QuadVertex), send);

  const auto batches = list_.staticBatches();
  if (batchVersions_.size() < batches.size()) batchVersions_.resize(batches.size(), 0);
  for (std::size_t i = 0; i < batches.size(); ++i) {
    const StaticBatch& b = batches[i];
    // A batch that is not drawn keeps its recorded version, so a change made meanwhile is counted
    // on the first frame that draws it.
    if (!b.drawn) continue;
    if (batchVersions_[i] != b.version) {
      batchVersions_[i] = b.version;
      ++stats_.bufferAllocations;
      stats_.bytesUploaded += b.vertices.size() * sizeof(StaticVertex);
    }
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(b.vertices.size() / 3);
  }
  const auto inst = list_.instances();
  if (!inst.empty()) {
    stats_.bytesUploaded += instances_.update(inst.data(), inst.size_bytes(), send);
    for (int s = 0; s < kShapeCount; ++s) {
      const ShapeRange r = list_.shapeRange(static_cast<Shape>(s));
      if (r.count == 0) continue;
      ++stats_.drawCalls;
      // One call draws all instances of a shape: a mesh of 36 vertices with 5 instances adds 60
      // triangles.
      stats_.triangles += static_cast<int>(primitiveMesh(static_cast<Shape>(s)).size() / 3) *
                          static_cast<int>(r.count);
    }
  }
  const auto sh = list_.shadows();
  if (!sh.empty()) {
    stats_.bytesUploaded += shadows_.update(sh.data(), sh.size_bytes(), send);
    ++stats_.drawCalls;
    stats_.triangles += 2 * static_cast<int>(sh.size());
  }
  for (const QuadBatch& b : list_.quadBatches()) {
    // Images are remembered by pointer, even those without pixels, so each adds its bytes at most
    // once until a context restore.
    if (b.texture.kind == QuadTexture::Kind::Image && b.texture.image &&
        std::find(images_.begin(), images_.end(), b.texture.image) == images_.end()) {
      const ImagePixels& px = b.texture.image->pixels();
      images_.push_back(b.texture.image);
      if (px.width > 0 && px.height > 0) stats_.bytesUploaded += px.rgba.size();
    }
    ++stats_.drawCalls;
    stats_.triangles += 2 * static_cast<int>(b.count);
  }
}

}  // namespace eng
