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
  NotificationMessageParent* parent = nullptr;
  std::vector<eng::Sprite*> SpritesList;
  std::vector<eng::WorldTextLabel*> TextList;

  void ShowMessage();

  void describe(eng::Describe& d) override;
  void awake() override;

 private:
  eng::Routine ResetThingIE();
  eng::Vec3 startPos{0.f};
};

}  // namespace game
