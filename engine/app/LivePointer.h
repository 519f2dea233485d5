#pragma once
#include <functional>
#include <optional>

#include "engine/core/Math.h"
#include "engine/scene/Input.h"
#include "engine/scene/SceneSystem.h"

namespace eng {

/// The pointer source of a window run. The app backend's poll() fills staged() between frames;
/// the frame's input step copies it into the scene's input, so a frame sees one consistent
/// pointer whatever arrived while it ran. While the action keys are held (and no finger is on
/// the screen) the pointer is one touch at the point the game names.
class LivePointer : public SceneSystem {
 public:
  /// The screen point (pixels, origin bottom-left) of the control the action keys hold down, or
  /// nullopt when there is none now.
  using ActionPoint = std::function<std::optional<Vec2>(Scene&)>;

  /// With `pointer` false only the screen size and safe area are copied (a pointer script
  /// drives the pointer instead).
  explicit LivePointer(bool pointer = true, ActionPoint actionPoint = {})
      : pointer_(pointer), actionPoint_(std::move(actionPoint)) {}

  /// What the backend writes into at each poll.
  Input& staged() { return staged_; }
  /// Whether the action keys are held (from the backend's last poll).
  void setActionHeld(bool held) { actionHeld_ = held; }

  void inputPhase(Scene& scene) override;

 private:
  bool pointer_;
  ActionPoint actionPoint_;
  Input staged_;
  bool actionHeld_ = false;
};

}  // namespace eng
