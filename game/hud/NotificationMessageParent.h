#pragma once
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class TransformAnimations;
class NotificationMessage;

/// A pool of pop-up messages.
class NotificationMessageParent : public eng::ComponentT<NotificationMessageParent> {
 public:
  /// How far a message rises, in local units of the message's parent node.
  float Height = 1.f;
  /// Seconds: a message fades out over Time + 0.1, rises over Time + 0.2 and returns after
  /// Time + 0.3.
  float Time = 1.f;
  /// Tween library on which every notification tween runs.
  TransformAnimations* TAnim = nullptr;
  /// Free messages, in order of use (first in, first out).
  std::vector<NotificationMessage*> messageList;

  /// Shows the first free message; with none free the pop-up is dropped.
  void ShowMessage();
  /// Returns `mm` to the end of the pool and deactivates it.
  void AddMeAgain(NotificationMessage* mm);

  void describe(eng::Describe& d) override;
};

}  // namespace game
