#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Font.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSampler.h"
#include "engine/render/UiDrawList.h"

namespace eng {

class Camera;
class Component;
class GameObject;
class Scene;
class SpriteImage;
class Transform;

/// A moving model part as drawn: its world matrix and colour.
struct RenderInstance {
  Mat4 model{1.f};
  Color color{1.f};
};
static_assert(sizeof(RenderInstance) == 80);

/// A soft blob shadow on the ground: centre (x, y, z) and radius in `centerRadius`.
struct RenderShadow {
  Vec4 centerRadius{0.f};
  Color color{0.f};
};
static_assert(sizeof(RenderShadow) == 32);

/// A corner of a quad. `params.x` is the quad's mode (see QuadMode), `params.y` a glyph's
/// outline width, `params.z` 1 for world quads (fogged) and 0 for UI.
struct QuadVertex {
  Vec3 pos{0.f};
  Vec2 uv{0.f};
  Color color{1.f};
  Color outline{0.f};
  Vec4 params{0.f};
};
static_assert(sizeof(QuadVertex) == 68);

enum QuadMode : int { kModeImage = 0, kModeGlyph = 1, kModeDisc = 2, kModeStar = 3, kModeNote = 4 };

/// Which program draws a quad: images, glyphs of the font's atlas, or particle shapes.
enum class QuadKind : std::uint8_t { Image, Glyph, Particle };

/// What a quad samples: a white texel, an image, or the font's atlas.
struct QuadTexture {
  enum class Kind : std::uint8_t { White, Image, Font };
  Kind kind = Kind::White;
  const SpriteImage* image = nullptr;  ///< Kind::Image
  bool operator==(const QuadTexture&) const = default;
};

/// A run of quads (four corners each in quadVertices()) drawn with one texture and program.
struct QuadBatch {
  QuadTexture texture;
  QuadKind kind = QuadKind::Image;
  std::size_t first = 0;  ///< quad index
  std::size_t count = 0;  ///< quads
  bool ui = false;        ///< drawn over the world, in pixels
};

/// A corner of a static batch: world-fixed scenery in its anchor's space, flat-shaded.
struct StaticVertex {
  Vec3 pos{0.f};
  Vec3 normal{0.f};
  std::uint8_t color[4] = {};
};
static_assert(sizeof(StaticVertex) == 28);

/// The static models under one anchor (a level), merged into one mesh in the anchor's space and
/// drawn with the anchor's pose, so a level slides without a rebuild. The mesh is built when the
/// batch is first in view (a level sliding in), and built again only when its models change.
struct StaticBatch {
  const Transform* anchor = nullptr;  ///< nullptr: a free slot
  Mat4 pose{1.f};                     ///< the anchor's world matrix this frame
  std::vector<StaticVertex> vertices;
  /// Grows each time `vertices` is rebuilt; 0 while never built. A backend uploads on change.
  std::uint64_t version = 0;
  bool drawn = false;  ///< to be drawn this frame: built, with an active model in it

  // Bookkeeping of the list.
  std::uint64_t builtSignature = 0;  // which models `vertices` holds
  std::uint64_t seen = 0;            // which models are active this frame
  std::uint64_t boundsSignature = 0;
  Vec3 boundsCenter{0.f};  // anchor space
  float boundsRadius = -1.f;
  bool used = false;
  bool dirty = true;
  bool boundsDirty = true;
};

/// The frame's one view: what every world quad, instance and batch is drawn with.
struct RenderView {
  bool hasCamera = false;
  Vec2 screen{0.f};  ///< pixels
  /// World to clip, the camera's viewProjection() with this frame's jolt of a crash added.
  Mat4 viewProj{1.f};
  /// Pixels (origin bottom-left) to clip, for the UI.
  Mat4 uiProj{1.f};
  Vec3 eye{0.f};
  Vec3 right{1.f, 0.f, 0.f}, up{0.f, 1.f, 0.f}, forward{0.f, 0.f, 1.f};
  Color background{0.f, 0.f, 0.f, 1.f};
  Vec3 fog{0.f};      ///< start, end, on (1) or off (0)
  float shake = 0.f;  ///< the jolt this frame, world units
};

/// Where the instances of one shape lie in instances().
struct ShapeRange {
  std::size_t first = 0;
  std::size_t count = 0;
};

/// What a frame of a scene draws, without a GPU: the view, instances of moving model parts
/// grouped by shape, blob shadows, static batches per anchor, and quads (sprites, particles,
/// world text, then the UI) in batches by texture and program. Built each frame by build(); a
/// backend only uploads and draws it. Allocates nothing per frame once warm.
///
/// The drawable components (cameras, models, sprites, particle effects, world text) are found
/// once and kept in a list in creation order; the scene's component list is compared with the
/// last frame's, and only what changed is looked at again.
class RenderList {
 public:
  // Capacities fixed at start-up, so that a frame never grows a buffer: what does not fit is
  // left out.
  static constexpr std::size_t kMaxInstances = 8192;  ///< moving model parts
  static constexpr std::size_t kMaxShadows = 512;
  static constexpr std::size_t kMaxQuads = 16384;   ///< sprites, glyphs, particles and UI
  static constexpr std::size_t kMaxUiQuads = 4096;  ///< of which the UI's
  static constexpr std::size_t kMaxParticles = 8192;
  static constexpr std::size_t kMaxBatches = 1024;  ///< quad batches
  /// How long a shaking effect jolts the view after it plays.
  static constexpr double kShakeSeconds = 0.45;

  RenderList();

  /// Rebuilds the list from `scene`: camera (mainCamera's rule), screen from scene.input(),
  /// `font` for world and UI text (nullptr: no text).
  void build(Scene& scene, const Font* font);
  /// An object is about to be destroyed: its static batch slot (if it anchors one) is freed.
  void onObjectDestroyed(GameObject& obj);
  /// Forgets everything built from the scene (a new scene, or after the GPU's loss: batches are
  /// rebuilt as they come in view).
  void reset();

  const RenderView& view() const { return view_; }
  /// The camera drawn with this frame, or nullptr (then only the UI is drawn).
  const Camera* camera() const { return camera_; }
  /// Moving parts, sorted by shape (stable: in creation order within a shape).
  std::span<const RenderInstance> instances() const;
  ShapeRange shapeRange(Shape s) const { return ranges_[static_cast<std::size_t>(s)]; }
  std::span<const RenderShadow> shadows() const { return shadows_; }
  /// Every batch slot, free or not; a backend keeps its GPU buffers by index.
  std::span<const StaticBatch> staticBatches() const { return batches_; }
  std::span<const QuadVertex> quadVertices() const { return quads_; }
  /// World batches first, then the UI's (ui = true).
  std::span<const QuadBatch> quadBatches() const { return quadBatches_; }
  /// The UI's quads as listed (before they became vertices).
  const UiDrawList& ui() const { return ui_; }

 private:
  enum class Kind : std::uint8_t { Camera, Model, Sprite, Particles, WorldText };
  struct Drawable {
    Component* component;
    Kind kind;
    std::uint32_t index;  // in the scene's component list
    std::uint32_t batch;  // Model: its static batch slot, or kNoBatch
  };
  static constexpr std::uint32_t kNoBatch = 0xFFFFFFFFu;

  void sync(const Scene& scene);
  void addModel(const Model& m, double now, Drawable& d);
  void addSprite(const class Sprite& s);
  void addParticles(const class ParticleEffect& fx, double now);
  void addWorldText(const class WorldTextLabel& label, const Font& font);
  void addUi(const Font* font);
  void pushQuad(const std::array<Vec3, 4>& corners, Rect uv, Color color, Color outline,
                Vec4 params, QuadTexture texture, bool ui);
  std::uint32_t batchFor(const Transform* anchor);
  void updateStaticBatches();
  void rebuildBounds(StaticBatch& b, std::uint32_t slot);
  void rebuildBatch(StaticBatch& b, std::uint32_t slot);
  bool inView(const StaticBatch& b) const;
  void sortInstances();

  // The drawables found so far, in creation order, and the component list they came from.
  std::vector<Drawable> drawables_;
  std::vector<Camera*> cameras_;
  std::vector<Component*> mirror_;

  const Camera* camera_ = nullptr;
  RenderView view_;
  std::vector<RenderInstance> instances_;  // as collected
  std::vector<std::uint8_t> instanceShapes_;
  std::vector<RenderInstance> sorted_;
  std::array<ShapeRange, kShapeCount> ranges_{};
  std::vector<RenderShadow> shadows_;
  std::vector<StaticBatch> batches_;
  std::vector<QuadVertex> quads_;
  std::vector<QuadBatch> quadBatches_;
  std::size_t uiQuads_ = 0;
  std::vector<ParticleSample> particles_;
  std::vector<GlyphQuad> glyphs_, lineGlyphs_;
  UiDrawList ui_;
};

}  // namespace eng
