#pragma once
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class TransformAnimations;
class NotificationMessage;

/// A pool of pop-up messages.
class NotificationMessageParent : public eng::ComponentT<NotificationMessageParent> {
 public:
  float Height = 1.f;
  float Time = 1.f;
  TransformAnimations* TAnim = nullptr;
  std::vector<NotificationMessage*> messageList;

  void ShowMessage();
  void AddMeAgain(NotificationMessage* mm);

  void describe(eng::Describe& d) override;
};

}  // namespace game
