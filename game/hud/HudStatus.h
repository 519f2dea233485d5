#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class GameObject;
class UiImage;
class UiRect;
class UiTextLabel;
}  // namespace eng

namespace game {

class Root;

/// What the player must always see while a level is played, drawn in the HUD beside the
/// design's own meter and clock: the public temper as a bar with a face that turns from calm to
/// furious, the level ("LEVEL 3 / 10") and the time left as a bar that turns red in the last
/// `lastSeconds`. Everything is read from the game each frame (nothing is pushed to it), so a
/// retry never shows the temper of the level that failed.
///
/// A level load is seen on the frame after the status turns InLevel: the level shown is the one
/// then due, a title card ("LEVEL 3") fades in and out over `titleSeconds`, and the design's
/// meter bar is put at the new temper (it is only told of rises, so it would show the failed
/// level's full bar while it fades).
///
/// The whole group is hidden in the menu and shown from the first level load on.
class HudStatus : public eng::ComponentT<HudStatus> {
 public:
  /// Scene-authored; gives the status (root->manager), the temper and levels (root->lvl), the
  /// clock (root->uiEle->clock) and the design's meter (root->uiEle->anger).
  Root* root = nullptr;
  /// Holds the bars and labels; active while a level is played or its screen is up.
  eng::GameObject* group = nullptr;
  /// The temper bar's fill, authored at full width; its width is the temper / 100.
  eng::UiRect* temperFill = nullptr;
  eng::UiImage* temperFillImage = nullptr;
  /// The face beside the bar: its disc takes the bar's colour, its text the mood.
  eng::UiImage* face = nullptr;
  eng::UiTextLabel* faceText = nullptr;
  /// "LEVEL n / N".
  eng::UiTextLabel* levelText = nullptr;
  /// The time bar's fill, authored at full width; its width is the share of time left.
  eng::UiRect* timeFill = nullptr;
  eng::UiImage* timeFillImage = nullptr;
  /// Seconds left, whole, rounded up.
  eng::UiTextLabel* timeText = nullptr;
  /// The title card shown as a level comes in.
  eng::UiTextLabel* title = nullptr;
  /// Seconds of the title card: 0.3 in, then held, then 0.5 out.
  float titleSeconds = 2.f;
  /// The time bar turns `urgent` when this many seconds or fewer are left.
  float lastSeconds = 5.f;
  eng::Color calm{0.30f, 0.85f, 0.39f, 1.f};
  eng::Color uneasy{0.96f, 0.77f, 0.19f, 1.f};
  eng::Color furious{0.91f, 0.28f, 0.23f, 1.f};
  eng::Color timeColor{1.f, 0.85f, 0.30f, 1.f};
  eng::Color urgent{0.91f, 0.28f, 0.23f, 1.f};

  /// The face's mood for a temper: 0 calm, 1 uneasy, 2 angry, 3 furious.
  static int mood(float temper);
  /// The face's text for a mood.
  static const char* moodText(int mood);
  /// The bar's colour for a temper (calm at 0, uneasy at 50, furious at 100 and over).
  eng::Color temperColor(float temper) const;
  /// Seconds left of the level's clock (0 when it is not running).
  float secondsLeft() const;
  /// Index of the level shown, or -1 before the first load.
  int shownLevel() const { return level_; }

  void describe(eng::Describe& d) override;
  void awake() override;
  void update() override;

 private:
  float temperWidth_ = 0.f;
  float timeWidth_ = 0.f;
  int level_ = -1;
  bool wasInLevel_ = false;
  bool clockWasRunning_ = false;
  double clockStart_ = 0.0;
  double titleStart_ = -1e9;
  std::string levelString_;
};

}  // namespace game
