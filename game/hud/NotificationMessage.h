#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Sprite;
class WorldTextLabel;
}  // namespace eng

namespace game {

class NotificationMessageParent;

/// One pooled pop-up: fades in, rises, fades out, returns to its pool.
class NotificationMessage : public eng::ComponentT<NotificationMessage> {
 public:
  /// Scene-authored pool the message belongs to.
  NotificationMessageParent* parent = nullptr;
  std::vector<eng::Sprite*> SpritesList;
  /// Labels whose texts are never changed.
  std::vector<eng::WorldTextLabel*> TextList;

  /// Plays the message: each sprite and label fades in over 0.1 s and out over Time + 0.1 s;
  /// the message rises by Height over Time + 0.2 s and is back in its pool, at its start
  /// position, after Time + 0.3 s. Called by its pool.
  void ShowMessage();

  void describe(eng::Describe& d) override;
  /// Remembers the local position as the start position.
  void awake() override;

 private:
  eng::Routine ResetThingIE();
  eng::Vec3 startPos{0.f};
};

}  // namespace game
