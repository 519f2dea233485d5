#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class GameObject;
class UiImage;
class UiRect;
class TextLabel;
}  // namespace eng

namespace game {

class Root;

/// Counts each level's laps and the notes they rained, and celebrates a cleared level: when the
/// level-cleared screen comes up, its tally label reads "3 LAPS  36 NOTES" and a burst of
/// stars flies out from behind the message.
///
/// Laps are the trace's lap events while the level is played; notes are the money items taken
/// into play (the money rain's in-use list growing).
class LevelTally : public eng::ComponentT<LevelTally> {
 public:
  /// Scene-authored; gives the status (root->manager) and the money rain (root->money).
  Root* root = nullptr;
  /// The level-cleared screen's panel: its activation starts the celebration.
  eng::GameObject* panel = nullptr;
  /// The tally label on that screen.
  eng::TextLabel* text = nullptr;
  /// The burst's pictures, flown out evenly round a circle from where they are authored.
  std::vector<eng::UiRect*> burst;
  float burstSeconds = 1.2f;
  float burstRadius = 420.f;

  /// The counts of the level being played (or of the last one played).
  int laps() const { return laps_; }
  int notes() const { return notes_; }
  /// The tally's text for these counts.
  static std::string tallyText(int laps, int notes);

  void describe(eng::Describe& d) override;
  void awake() override;
  void update() override;

 private:
  struct Piece {
    eng::UiRect* rect = nullptr;
    eng::UiImage* image = nullptr;
    eng::Vec2 home{0.f};
    eng::Vec2 dir{0.f};
  };
  std::vector<Piece> pieces_;
  bool wasInLevel_ = false;
  bool panelWasUp_ = false;
  std::uint64_t lapsAtLoad_ = 0;
  std::size_t lastInUse_ = 0;
  int laps_ = 0;
  int notes_ = 0;
  double burstStart_ = -1.0;
};

}  // namespace game
