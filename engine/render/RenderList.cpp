/*
 * Turns the active components of a scene into plain arrays a backend can upload: view matrices,
 * instances sorted by shape, shadows, merged static meshes and batched quads. build() drives it:
 * sync() brings the drawable list up to date, the add methods collect from it, and then instances
 * are sorted and static batches refreshed. World quads are pushed before the UI's, so the UI ends
 * up last. Without an active camera the world steps are skipped and just the UI is listed. Static
 * meshes outlive the frame and are matched by a signature of their models, so onObjectDestroyed()
 * has to be told before an object's memory goes.
 */
#include "engine/render/RenderList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteImage.h"
#include "engine/render/TextLayout.h"
#include "engine/render/WorldTextLabel.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

// Alpha at the ground; addModel() scales it down as the model rises.
constexpr float kShadowAlpha = 0.45f;

// Counter-clockwise corners give an outward normal: (0,0,0), (0,0,1), (1,0,0) yields (0,1,0). A
// triangle without area has no direction, so it gets straight up instead of a division by zero.
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) {
  const Vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  return len > 0.f ? n / len : Vec3(0.f, 1.f, 0.f);
}

std::uint8_t toByte(float v) {
  return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f));
}

// Modes travel as floats in params.x, so the cuts lie halfway between the whole numbers: 0 is an
// image, 1 a glyph, and 2 to 4 share the particle program.
QuadKind kindOf(float mode) {
  return mode < 0.5f ? QuadKind::Image : (mode < 1.5f ? QuadKind::Glyph : QuadKind::Particle);
}

// Static models are batched by their parent object and drawn with its pose: a level whose
// scenery hangs under it slides in without a rebuild, whoever its own parent is.
const Transform* anchorOf(const Transform& t) {
  // A model without a parent anchors itself and so gets a batch of its own.
  return t.parent() ? t.parent() : &t;
}

// A material's colour is read anew for each frame's instances, while a batch bakes colours into
// its vertices. One such part therefore keeps the whole model out of the batches.
bool hasMaterialPart(const Model& m) {
  for (const auto& p : m.parts)
    if (p.material) return true;
  return false;
}

bool batchedStatic(const Model& m) {
  return m.isStatic && !hasMaterialPart(m);
}

// The running value is shifted into the sum, so the result depends on the order of the pointers as
// well as on which they are. Both places that compute a batch's signature must visit models in the
// same order.
std::uint64_t mixSignature(std::uint64_t s, const void* p) {
  s ^= reinterpret_cast<std::uintptr_t>(p) + 0x9e3779b97f4a7c15ULL + (s << 6) + (s >> 2);
  return s;
}

}  // namespace

// Most buffers only get capacity here, but sorted_ and particles_ get their full size, because
// their elements are reached by index and not appended.
RenderList::RenderList() {
  drawables_.reserve(1024);
  cameras_.reserve(8);
  mirror_.reserve(2048);
  instances_.reserve(kMaxInstances);
  instanceShapes_.reserve(kMaxInstances);
  sorted_.resize(kMaxInstances);
  shadows_.reserve(kMaxShadows);
  batches_.reserve(64);
  quads_.reserve(kMaxQuads * 4);
  quadBatches_.reserve(kMaxBatches);
  particles_.resize(kMaxParticles);
  glyphs_.reserve(256);
  lineGlyphs_.reserve(256);
}

// Dropping mirror_ makes the next sync() examine the whole component list again, and dropping
// batches_ discards all merged meshes along with their slots.
void RenderList::reset() {
  drawables_.clear();
  cameras_.clear();
  mirror_.clear();
  batches_.clear();
  instances_.clear();
  instanceShapes_.clear();
  ranges_ = {};
  shadows_.clear();
  quads_.clear();
  quadBatches_.clear();
  camera_ = nullptr;
  view_ = {};
}

// Must run while the object still has its components and transform, since both are read here.
void RenderList::onObjectDestroyed(GameObject& obj) {
  // The next sync looks again from the first of the object's components: memory freed here may
  // come back as another component at the same place of the scene's list.
  for (const auto& c : obj.components())
    for (Component*& m : mirror_)
      if (m == c.get()) m = nullptr;
  // One-shot sound objects come and go all the time: only a static model's end matters.
  const Model* m = obj.getComponent<Model>();
  const bool staticModel = m && m->isStatic;
  // Signatures are made of addresses, so a new model placed where the old one was could give the
  // same value. The dirty flags force a rebuild even then. A freed anchor is cleared for the same
  // reason: a later transform at that address must not inherit the slot.
  for (auto& b : batches_) {
    if (staticModel) b.dirty = b.boundsDirty = true;
    if (b.anchor == &obj.transform()) {
      b.anchor = nullptr;
      b.used = b.drawn = false;
    }
  }
}

// Keeps drawables_ in step with the scene at the cost of one memory comparison in a frame where
// nothing was added or removed.
void RenderList::sync(const Scene& scene) {
  const std::vector<Component*>& comps = scene.components();
  if (comps.size() == mirror_.size() &&
      (comps.empty() ||
       std::memcmp(comps.data(), mirror_.data(), comps.size() * sizeof(void*)) == 0))
    return;
  // Components are appended as they are made and removed where they were: everything before
  // the first difference is as it was, everything from there on is looked at again.
  std::size_t same = 0;
  // Drawables are stored with rising indices, so popping from the back removes exactly those from
  // the first difference on. If B leaves A B C D, then same is 1, and C and D are classified again
  // at their new indices.
  const std::size_t n = std::min(comps.size(), mirror_.size());
  while (same < n && comps[same] == mirror_[same]) ++same;
  while (!drawables_.empty() && drawables_.back().index >= same) drawables_.pop_back();
  for (std::size_t i = same; i < comps.size(); ++i) {
    Component* c = comps[i];
    Kind kind;
    if (dynamic_cast<Camera*>(c))
      kind = Kind::Camera;
    else if (dynamic_cast<Model*>(c))
      kind = Kind::Model;
    else if (dynamic_cast<Sprite*>(c))
      kind = Kind::Sprite;
    else if (dynamic_cast<ParticleEffect*>(c))
      kind = Kind::Particles;
    else if (dynamic_cast<WorldTextLabel*>(c))
      kind = Kind::WorldText;
    else
      continue;
    // A model listed again starts without a slot; addModel() finds its anchor's existing one, so
    // relisting alone does not rebuild a mesh.
    drawables_.push_back({c, kind, static_cast<std::uint32_t>(i), kNoBatch});
  }
  mirror_.assign(comps.begin(), comps.end());
  cameras_.clear();
  for (const Drawable& d : drawables_)
    if (d.kind == Kind::Camera) cameras_.push_back(static_cast<Camera*>(d.component));
}

// The order matters: sync() first, so that no stale component pointer is followed; the collecting
// loop next; then the steps that need its results; the UI last.
void RenderList::build(Scene& scene, const Font* font) {
  sync(scene);
  instances_.clear();
  instanceShapes_.clear();
  shadows_.clear();
  quads_.clear();
  quadBatches_.clear();
  uiQuads_ = 0;
  ranges_ = {};
  // These are this frame's marks only. The vertices, version and built signature stay, which is
  // what lets an unchanged batch be drawn again without work.
  for (auto& b : batches_) {
    b.seen = 0;
    b.used = false;
    b.drawn = false;
  }

  view_.screen = scene.input().screenSize();
  view_.uiProj = glm::ortho(0.f, view_.screen.x, 0.f, view_.screen.y, -1.f, 1.f);
  camera_ = firstActiveCamera(cameras_);
  view_.hasCamera = camera_ != nullptr;
  view_.shake = 0.f;
  view_.background = camera_ ? camera_->background : Color(0.f, 0.f, 0.f, 1.f);
  if (camera_) {
    view_.viewProj = camera_->viewProjection(view_.screen);
    const Transform& ct = camera_->gameObject().transform();
    view_.eye = ct.position();
    const Quat r = ct.rotation();
    view_.right = r * Vec3(1.f, 0.f, 0.f);
    view_.up = r * Vec3(0.f, 1.f, 0.f);
    view_.forward = r * Vec3(0.f, 0.f, 1.f);
    // Fog is on only when its end lies beyond its start. The end is still kept at least 0.001 past
    // the start, so the distance between them is never zero.
    const float fogOn = camera_->fogEnd > camera_->fogStart ? 1.f : 0.f;
    view_.fog =
        Vec3(camera_->fogStart, std::max(camera_->fogEnd, camera_->fogStart + 1e-3f), fogOn);

    const double now = scene.clock().time();
    for (Drawable& d : drawables_) {
      Component* c = d.component;
      if (!c->isActiveAndEnabled()) continue;
      switch (d.kind) {
        case Kind::Camera:
          break;
        case Kind::Model:
          addModel(*static_cast<Model*>(c), now, d);
          break;
        case Kind::Sprite:
          addSprite(*static_cast<Sprite*>(c));
          break;
        case Kind::Particles: {
          const auto& fx = *static_cast<ParticleEffect*>(c);
          addParticles(fx, now);
          if (fx.shake > 0.f && fx.played()) {
            // The jolt fades with the square of the time left: halfway through, at 0.225 s, a
            // quarter of fx.shake remains. Of several effects the strongest counts; they do not
            // add up.
            const double age = now - fx.playStarted();
            if (age >= 0.0 && age < kShakeSeconds) {
              const float left = 1.f - static_cast<float>(age / kShakeSeconds);
              view_.shake = std::max(view_.shake, fx.shake * left * left);
            }
          }
          break;
        }
        case Kind::WorldText:
          if (font) addWorldText(*static_cast<WorldTextLabel*>(c), *font);
          break;
      }
    }
    if (view_.shake > 0.f) {
      // The jolt moves the eye along the screen's axes, on a path that depends on the time only.
      const double t = now;
      // Moving the eye by offset equals moving the world by -offset, hence the translation on the
      // right of viewProj. view_.eye itself stays unshaken.
      const Vec3 offset = (view_.right * static_cast<float>(std::sin(t * 71.0)) +
                           view_.up * static_cast<float>(std::sin(t * 53.0 + 1.3))) *
                          view_.shake;
      view_.viewProj = view_.viewProj * glm::translate(Mat4(1.f), -offset);
    }
    sortInstances();
    // Runs after the jolt has been applied, because inView() tests against the final viewProj.
    updateStaticBatches();
  }
  ui_.build(scene, font);
  addUi(font);
}

// For shapes 2, 0, 2 the counts are 1, 0, 2 and the ranges start at 0, 1, 1, so the instances land
// in slots 1, 0, 2. Walking them in order keeps creation order within a shape.
void RenderList::sortInstances() {
  // A counting sort by shape, so that each shape's instances are one range.
  std::array<std::size_t, kShapeCount> next{};
  for (std::uint8_t sh : instanceShapes_) ++ranges_[sh].count;
  for (std::size_t s = 1; s < kShapeCount; ++s)
    ranges_[s].first = ranges_[s - 1].first + ranges_[s - 1].count;
  for (std::size_t s = 0; s < kShapeCount; ++s) next[s] = ranges_[s].first;
  for (std::size_t i = 0; i < instances_.size(); ++i)
    sorted_[next[instanceShapes_[i]]++] = instances_[i];
}

// sorted_ always has its full size; only the front part, as long as instances_, belongs to this
// frame.
std::span<const RenderInstance> RenderList::instances() const {
  return {sorted_.data(), instances_.size()};
}

// A batched static model adds nothing but its mark to the batch's signature; its geometry is
// merged later by rebuildBatch(). Other models push one instance per part, with pose, blinking and
// shadow worked out anew.
void RenderList::addModel(const Model& m, double now, Drawable& d) {
  if (batchedStatic(m)) {
    const Transform* anchor = anchorOf(m.transform());
    // The remembered slot saves the search in batchFor(), but is trusted only while it still
    // belongs to this anchor: the model may have been moved to another parent, or the slot freed
    // and reused.
    if (d.batch == kNoBatch || d.batch >= batches_.size() || batches_[d.batch].anchor != anchor)
      d.batch = batchFor(anchor);
    // Taken after batchFor(), which may grow batches_ and so move its elements.
    StaticBatch& b = batches_[d.batch];
    b.used = true;
    b.seen = mixSignature(b.seen + 1, &m);
  } else {
    Mat4 world = m.transform().localToWorld();
    float swing = 0.f;
    bool posed = false;
    for (const auto& p : m.parts)
      if (p.pose != PoseSlot::None) posed = true;
    if (!m.runStates.empty() || !m.fallStates.empty()) {
      const Animator* anim = nullptr;
      // The nearest Animator counts, starting at the model's own object and going up through its
      // parents.
      for (const Transform* t = &m.transform(); t && !anim; t = t->parent())
        anim = t->gameObject().getComponent<Animator>();
      if (anim) {
        const std::string& state = anim->currentState();
        auto in = [&](const std::vector<std::string>& states) {
          for (const auto& s : states)
            if (s == state) return true;
          return false;
        };
        if (posed && in(m.runStates)) {
          // Each animated object strides at a phase of its own (from its slot, so a replay poses
          // the same): a crowd does not march in step.
          const double own = std::fmod(anim->gameObject().id().index * 0.6180339887, 1.0);
          const double phase =
              (now * static_cast<double>(m.strideRate) + own) * 2.0 * std::numbers::pi;
          swing = static_cast<float>(std::sin(phase));
          // Two bobs per stride: the body rises as each foot pushes off.
          world = world * glm::translate(Mat4(1.f), Vec3(0.f, 0.06f * std::abs(swing), 0.f));
        } else if (in(m.fallStates)) {
          // A quarter turn about the model's own X axis takes its +Y to -Z, so it lies down.
          world = world * glm::rotate(Mat4(1.f), glm::radians(-90.f), Vec3(1.f, 0.f, 0.f));
        }
      }
    }
    for (const ModelPart& part : m.parts) {
      if (instances_.size() >= kMaxInstances) break;
      if (static_cast<std::size_t>(part.shape) >= kShapeCount) continue;  // not a shape
      Color c = part.material ? part.material->color() : part.color;
      if (part.pose == PoseSlot::BlinkA || part.pose == PoseSlot::BlinkB) {
        // One blink cycle lasts 0.4 s. At 0.1 s the fraction is 0.25, so BlinkA parts keep their
        // colour and BlinkB parts drop to a third; 0.2 s later they have swapped. Alpha is
        // untouched.
        const bool firstHalf = std::fmod(now * 2.5, 1.0) < 0.5;
        if (firstHalf != (part.pose == PoseSlot::BlinkA)) c = Color(Vec3(c) * (1.f / 3.f), c.a);
      }
      instances_.push_back({world * partMatrix(part, swing), c});
      instanceShapes_.push_back(static_cast<std::uint8_t>(part.shape));
    }
  }
  if (m.shadow > 0.f && !m.isStatic && shadows_.size() < kMaxShadows) {
    // Read afresh from the transform, so the stride's bob and the fall's tilt do not move the
    // shadow.
    const Mat4 w = m.transform().localToWorld();
    const float scale = std::max(glm::length(Vec3(w[0])), glm::length(Vec3(w[2])));
    const Vec3 p(w[3]);
    // Height above the ground thins the shadow until it vanishes at 4 units: one unit up leaves a
    // fade of 0.75. A model below the ground counts as standing on it.
    const float lift = std::max(0.f, p.y - m.ground);
    const float fade = clamp01(1.f - lift / 4.f);
    if (scale > 1e-3f && fade > 0.f)
      shadows_.push_back({Vec4(p.x, m.ground + 0.02f, p.z, m.shadow * scale),
                          Color(0.f, 0.f, 0.f, kShadowAlpha * fade)});
  }
}

// Looks for the anchor's own slot, then a free one, and appends only if there is neither. Slots
// are never erased, since drawables and backends refer to them by index.
std::uint32_t RenderList::batchFor(const Transform* anchor) {
  for (std::size_t i = 0; i < batches_.size(); ++i)
    if (batches_[i].anchor == anchor) return static_cast<std::uint32_t>(i);
  for (std::size_t i = 0; i < batches_.size(); ++i)  // a slot whose anchor was destroyed
    if (!batches_[i].anchor) {
      StaticBatch& b = batches_[i];
      b.anchor = anchor;
      b.dirty = true;
      b.builtSignature = 0;
      b.boundsRadius = -1.f;
      b.boundsDirty = true;
      b.vertices.clear();
      ++b.version;  // the slot's old mesh is not this anchor's
      return static_cast<std::uint32_t>(i);
    }
  StaticBatch& b = batches_.emplace_back();
  b.anchor = anchor;
  return static_cast<std::uint32_t>(batches_.size() - 1);
}

// A batch out of view stays stale and is tested again next frame against its stored bounds, which
// are recomputed only when the set of active models changed or they were marked dirty.
void RenderList::updateStaticBatches() {
  for (std::uint32_t slot = 0; slot < batches_.size(); ++slot) {
    StaticBatch& b = batches_[slot];
    if (!b.used || !b.anchor) continue;
    b.pose = b.anchor->localToWorld();
    const bool stale = b.dirty || b.builtSignature != b.seen || b.version == 0;
    if (stale) {
      if (b.boundsDirty || b.boundsRadius < 0.f || b.boundsSignature != b.seen)
        rebuildBounds(b, slot);
      // Built when it first comes in view (a level sliding in), not before.
      if (inView(b)) rebuildBatch(b, slot);
    }
    // A reused slot already has a version above 0 but no vertices until its first rebuild, so both
    // are checked.
    b.drawn = b.version > 0 && !b.vertices.empty();
  }
}

// Finds a sphere in anchor space around the batch's parts without building any triangles, so that
// a batch can be tested for view before its mesh exists.
void RenderList::rebuildBounds(StaticBatch& b, std::uint32_t slot) {
  const Mat4 toAnchor = glm::inverse(b.pose);
  // The box starts inside out, so lo.x > hi.x afterwards means no part was found; the radius then
  // becomes 0, which still counts as known, unlike the initial -1.
  Vec3 lo(1e30f), hi(-1e30f);
  for (const Drawable& d : drawables_) {
    if (d.kind != Kind::Model || d.batch != slot) continue;
    const auto& m = *static_cast<const Model*>(d.component);
    if (!m.isActiveAndEnabled() || !batchedStatic(m)) continue;
    const Mat4 local = toAnchor * m.transform().localToWorld();
    for (const ModelPart& part : m.parts) {
      const Mat4 pm = local * partMatrix(part, 0.f);
      // The part's unit cube reaches at most half of its three axes from its centre.
      const Vec3 c(pm[3]);
      // Generous on purpose of simplicity: an unscaled unit cube gets 1.5, while its corners are
      // 0.87 away.
      const float r =
          0.5f * (glm::length(Vec3(pm[0])) + glm::length(Vec3(pm[1])) + glm::length(Vec3(pm[2])));
      lo = glm::min(lo, c - Vec3(r));
      hi = glm::max(hi, c + Vec3(r));
    }
  }
  b.boundsSignature = b.seen;
  b.boundsDirty = false;
  if (lo.x > hi.x) {
    b.boundsCenter = Vec3(0.f);
    b.boundsRadius = 0.f;
    return;
  }
  b.boundsCenter = (lo + hi) * 0.5f;
  b.boundsRadius = glm::length(hi - lo) * 0.5f;
}

// Tests the bounding sphere, moved to the world by the pose and scaled by its longest axis,
// against the six clip planes. It may accept a sphere just outside a corner of the view, which
// only costs an early build.
bool RenderList::inView(const StaticBatch& b) const {
  const Vec3 c(b.pose * Vec4(b.boundsCenter, 1.f));
  const float scale = std::max(
      {glm::length(Vec3(b.pose[0])), glm::length(Vec3(b.pose[1])), glm::length(Vec3(b.pose[2]))});
  // A margin for the jolt and for rounding: built a little early rather than a frame late.
  const float radius = b.boundsRadius * scale + 1.f + 2.f * view_.shake;
  const Mat4& m = view_.viewProj;
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {1.f, -1.f}) {
      // Adding or subtracting a row of the matrix to or from its fourth row gives a clip plane
      // whose normal points inward. Dividing by len turns the result into a distance that can be
      // compared with the radius.
      const Vec4 plane(m[0][3] + side * m[0][axis], m[1][3] + side * m[1][axis],
                       m[2][3] + side * m[2][axis], m[3][3] + side * m[3][axis]);
      const float len = glm::length(Vec3(plane));
      if (len <= 0.f) continue;
      if ((glm::dot(Vec3(plane), c) + plane.w) / len < -radius) return false;
    }
  return true;
}

void RenderList::rebuildBatch(StaticBatch& b, std::uint32_t slot) {
  b.vertices.clear();
  const Mat4 toAnchor = glm::inverse(b.pose);
  // Recomputed from the models being merged, with the same filter, order and +1 as in addModel().
  // If the two drifted apart, the batch would look stale in every frame.
  std::uint64_t sig = 0;
  for (const Drawable& d : drawables_) {
    if (d.kind != Kind::Model || d.batch != slot) continue;
    const auto& m = *static_cast<const Model*>(d.component);
    if (m.isActiveAndEnabled() && batchedStatic(m)) sig = mixSignature(sig + 1, &m);
  }
  // Planes (grounds, mostly) go last, so that the depth test drops their pixels hidden under
  // the roads and buildings on them before they are shaded.
  for (bool planes : {false, true})
    for (const Drawable& d : drawables_) {
      if (d.kind != Kind::Model || d.batch != slot) continue;
      const auto& m = *static_cast<const Model*>(d.component);
      if (!m.isActiveAndEnabled() || !batchedStatic(m)) continue;
      const Mat4 local = toAnchor * m.transform().localToWorld();
      for (const ModelPart& part : m.parts) {
        if ((part.shape == Shape::Plane) != planes) continue;
        const Mat4 pm = local * partMatrix(part, 0.f);
        StaticVertex v{};
        for (int k = 0; k < 4; ++k) v.color[k] = toByte(part.color[k]);
        const auto& mesh = primitiveMesh(part.shape);
        for (std::size_t t = 0; t + 2 < mesh.size(); t += 3) {
          const Vec3 p0(pm * Vec4(mesh[t], 1.f)), p1(pm * Vec4(mesh[t + 1], 1.f)),
              p2(pm * Vec4(mesh[t + 2], 1.f));
          // Taken from the transformed corners, so uneven scaling needs no separate normal matrix.
          // All three corners share it, which gives the flat shading.
          v.normal = faceNormal(p0, p1, p2);
          for (const Vec3& p : {p0, p1, p2}) {
            v.pos = p;
            b.vertices.push_back(v);
          }
        }
      }
    }
  b.builtSignature = sig;
  b.dirty = false;
  ++b.version;
}

void RenderList::pushQuad(const std::array<Vec3, 4>& corners, Rect uv, Color color, Color outline,
                          Vec4 params, QuadTexture texture, bool ui) {
  // A quad that does not fit is dropped whole. Both limits are checked before a batch is opened or
  // counted, so counts always match the vertices stored.
  if (quads_.size() + 4 > kMaxQuads * 4 || (ui && uiQuads_ >= kMaxUiQuads)) return;
  const std::size_t q = quads_.size() / 4;
  const QuadKind kind = kindOf(params.x);
  // Only the latest batch can be extended, so quads keep the order they were pushed in; images A,
  // B, A make three batches.
  if (quadBatches_.empty() || !(quadBatches_.back().texture == texture) ||
      quadBatches_.back().kind != kind || quadBatches_.back().ui != ui) {
    if (quadBatches_.size() >= kMaxBatches) return;
    quadBatches_.push_back({texture, kind, q, 0, ui});
  }
  ++quadBatches_.back().count;
  if (ui) ++uiQuads_;
  // Corners: bottom-left, bottom-right, top-right, top-left; uv.min is the top-left texel
  // (rows grow downwards in images and the glyph atlas).
  const Vec2 uvs[4] = {Vec2(uv.min.x, uv.max.y), Vec2(uv.max.x, uv.max.y), Vec2(uv.max.x, uv.min.y),
                       Vec2(uv.min.x, uv.min.y)};
  for (int k = 0; k < 4; ++k) quads_.push_back({corners[k], uvs[k], color, outline, params});
}

void RenderList::addSprite(const Sprite& s) {
  Color c = s.color;
  if (s.image) c *= s.image->tint;
  if (c.a <= 0.002f) return;
  const Mat4 m = s.transform().localToWorld();
  // The sprite is a unit square shifted by its pivot: a pivot of (0.5, 0.5) puts the corners at
  // -0.5 and 0.5 around the object.
  const Vec2 o = -s.pivot;
  auto at = [&](float x, float y) { return Vec3(m * Vec4(o.x + x, o.y + y, 0.f, 1.f)); };
  const QuadTexture tex = s.image ? QuadTexture{QuadTexture::Kind::Image, s.image} : QuadTexture{};
  pushQuad({at(0.f, 0.f), at(1.f, 0.f), at(1.f, 1.f), at(0.f, 1.f)}, Rect{Vec2(0.f), Vec2(1.f)}, c,
           Color(0.f), Vec4(kModeImage, 0.f, 1.f, 0.f), tex, false);
}

void RenderList::addParticles(const ParticleEffect& fx, double now) {
  const std::size_t n = ParticleSampler::sample(fx, now, particles_);
  if (n == 0) return;
  int mode = kModeDisc;
  if (fx.style == ParticleStyle::Stars) mode = kModeStar;
  if (fx.style == ParticleStyle::Money) mode = kModeNote;
  const Vec4 params(static_cast<float>(mode), 0.f, 1.f, 0.f);
  for (std::size_t i = 0; i < n; ++i) {
    const ParticleSample& p = particles_[i];
    const float h = p.size * 0.5f;
    // Half the size, turned by the spin within the plane of the camera's right and up axes, so a
    // particle always faces the view. With size 2 and spin 0, the corners lie one unit to each
    // side.
    const float cs = std::cos(p.spin) * h, sn = std::sin(p.spin) * h;
    const Vec3 r = view_.right * cs + view_.up * sn;
    const Vec3 u = -view_.right * sn + view_.up * cs;
    pushQuad({p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u},
             Rect{Vec2(0.f), Vec2(1.f)}, p.color, Color(0.f), params, QuadTexture{}, false);
  }
}

void RenderList::addWorldText(const WorldTextLabel& label, const Font& font) {
  if (label.text.empty() || label.color.a <= 0.002f) return;
  const Mat4 m = label.transform().localToWorld();
  const float size = label.size * glm::length(Vec3(m[0]));
  // Written as a negation so that a NaN size is turned away too.
  if (!(size > 1e-4f)) return;
  const Vec3 origin(m[3]);
  // Standing text faces the camera; it is set like UI text in a rectangle of no size at its
  // object's position, aligned as the label says.
  glyphs_.clear();
  layoutText(font, label.text, size, label.alignment, Rect{Vec2(0.f), Vec2(0.f)}, glyphs_,
             lineGlyphs_);
  const Vec4 params(kModeGlyph, clamp01(label.outlineWidth), 1.f, 0.f);
  // Glyph positions are offsets along the camera's axes from the label's origin; the object's
  // rotation plays no part, and its scale enters only through the X axis in size.
  auto at = [&](float gx, float gy) { return origin + view_.right * gx + view_.up * gy; };
  for (const GlyphQuad& g : glyphs_)
    pushQuad({at(g.pos.min.x, g.pos.min.y), at(g.pos.max.x, g.pos.min.y),
              at(g.pos.max.x, g.pos.max.y), at(g.pos.min.x, g.pos.max.y)},
             g.uv, label.color, label.outlineColor, params, QuadTexture{QuadTexture::Kind::Font},
             false);
}

void RenderList::addUi(const Font* font) {
  for (const UiQuad& q : ui_.quads()) {
    // A glyph with a transparent fill can still show its outline, so it is skipped only when both
    // are invisible.
    if (q.color.a <= 0.002f && (q.source != UiQuad::Source::Glyph || q.outline.a <= 0.002f))
      continue;
    // UI corners are already in pixels with z at 0, inside the -1 to 1 depth of uiProj, and go
    // round from the bottom left as pushQuad() expects.
    const Vec3 a(q.rect.min, 0.f), b(q.rect.max.x, q.rect.min.y, 0.f), c(q.rect.max, 0.f),
        d(q.rect.min.x, q.rect.max.y, 0.f);
    switch (q.source) {
      case UiQuad::Source::Solid:
        pushQuad({a, b, c, d}, q.uv, q.color, Color(0.f), Vec4(kModeImage, 0.f, 0.f, 0.f),
                 QuadTexture{}, true);
        break;
      case UiQuad::Source::Image:
        pushQuad({a, b, c, d}, q.uv, q.color, Color(0.f), Vec4(kModeImage, 0.f, 0.f, 0.f),
                 q.image ? QuadTexture{QuadTexture::Kind::Image, q.image} : QuadTexture{}, true);
        break;
      case UiQuad::Source::Glyph:
        if (font)
          pushQuad({a, b, c, d}, q.uv, q.color, q.outline,
                   Vec4(kModeGlyph, q.outlineWidth, 0.f, 0.f), QuadTexture{QuadTexture::Kind::Font},
                   true);
        break;
    }
  }
}

}  // namespace eng
