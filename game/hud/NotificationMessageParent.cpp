/*
 * Lends out pop-ups from a queue: ShowMessage takes the front one and plays it, and the message
 * calls AddMeAgain itself when its run is over.
 */
#include "game/hud/NotificationMessageParent.h"

#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "game/hud/NotificationMessage.h"
#include "game/tween/TransformAnimations.h"

namespace game {

void NotificationMessageParent::describe(eng::Describe& d) {
  d.field("Height", Height);
  d.field("Time", Time);
  d.field("TAnim", TAnim);
  d.field("messageList", messageList);
  d.method("ShowMessage", &NotificationMessageParent::ShowMessage);
}

void NotificationMessageParent::ShowMessage() {
  if (messageList.empty()) return;
  NotificationMessage* m = messageList.front();
  m->gameObject().setActive(true);
  // Removed before it plays, so another call during the run takes the next message.
  messageList.erase(messageList.begin());
  m->ShowMessage();
}

void NotificationMessageParent::AddMeAgain(NotificationMessage* mm) {
  messageList.push_back(mm);
  mm->gameObject().setActive(false);
}

}  // namespace game
