#pragma once
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/Font.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"
#include "engine/render/detail/BufferMirror.h"

namespace eng {

/// A renderer without a GPU: builds the render list every frame exactly as the GL renderer
/// does and counts what the GL renderer would draw and send (draw calls, triangles, bytes
/// uploaded, buffer allocations), so tests and benchmarks run the whole frame without a
/// context. readPixels() has nothing to read.
class DummyRenderer final : public Renderer {
 public:
  /// `font` sets world and UI text (nullptr: none), as the GL renderer's font does.
  explicit DummyRenderer(std::unique_ptr<Font> font = nullptr);
  /// With the font read from a TrueType file (an empty path: no text).
  static Result<std::unique_ptr<DummyRenderer>> make(const std::string& fontPath);

  void renderPhase(Scene& scene) override;
  void onObjectDestroyed(GameObject& obj) override { list_.onObjectDestroyed(obj); }
  RenderStats stats() const override { return stats_; }
  bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
  /// As the GL renderer: everything is sent again after a restore.
  void contextLost() override { lost_ = true; }
  bool contextRestored() override;

  /// The list of the last frame.
  const RenderList& list() const { return list_; }

 private:
  std::unique_ptr<Font> font_;
  RenderList list_;
  RenderStats stats_;
  bool lost_ = false;
  std::vector<std::uint64_t> batchVersions_;
  std::vector<const SpriteImage*> images_;
  detail::BufferMirror instances_, shadows_, worldQuads_, uiQuads_;
};

}  // namespace eng
