#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/AppBackend.h"
#include "engine/core/Result.h"

namespace eng {

/// The desktop backend: one resizable, high-DPI aware window with a GL 3.3 core context (or GL
/// ES 3.0 when asked), its mouse, touch, keyboard and lifecycle events.
///
/// Pointer positions are drawable pixels with the origin at the bottom-left. The mouse is the
/// primary button and the cursor (mouse events that the window system makes up from touches
/// are left out); touches are counted and the earliest finger still down is the first touch.
/// A press and release that both arrive within one poll still show as held for that frame.
/// Escape asks for a pause or resume, F11 toggles fullscreen, Space and Enter are the action
/// keys. Losing the focus, being minimised or hidden is one "inactive" change; the pointer and
/// keys are let go then, since their releases go elsewhere.
class SdlBackend final : public AppBackend {
 public:
  /// Starts the video layer and opens the window; an Error says why when no window or context
  /// can be had (no display, no GL).
  static Result<std::unique_ptr<SdlBackend>> open(const WindowConfig& config);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  void poll(Input& in, AppEvents& events) override;
  void present() override;
  Vec2 drawableSize() const override;
  GlProcLoader glLoader() const override;
  bool glEs() const override;

  /// The window's size in points.
  Vec2 windowSize() const;
  bool fullscreen() const;
  /// The window system's id of the window (events name their window by it).
  std::uint32_t windowId() const;
  /// The context's GL_VERSION string.
  std::string glVersion() const;
  /// Whether present() waits for the display (swap interval 1 was accepted).
  bool vsync() const;

 private:
  struct State;
  explicit SdlBackend(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

}  // namespace eng
