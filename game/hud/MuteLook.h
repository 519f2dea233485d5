#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class GameObject;
class TextLabel;
}  // namespace eng

namespace game {

class AudioManager;

/// Shows on the sound button whether the sound is on: the note at full strength while it is,
/// dimmed with a struck-through "OFF" mark while it is muted. Follows AudioManager::mute each
/// frame, however it was changed.
class MuteLook : public eng::ComponentT<MuteLook> {
 public:
  /// Scene-authored; its `mute` is shown.
  AudioManager* audio = nullptr;
  /// The note glyph: `onColor` while the sound plays, `offColor` while muted.
  eng::TextLabel* note = nullptr;
  /// Shown only while muted.
  eng::GameObject* offMark = nullptr;
  eng::Color onColor{1.f, 1.f, 1.f, 1.f};
  eng::Color offColor{1.f, 1.f, 1.f, 0.35f};

  void describe(eng::Describe& d) override;
  void update() override;
};

}  // namespace game
