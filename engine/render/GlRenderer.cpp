/*
 * Draws a scene with OpenGL or OpenGL ES in one pass per frame. makeGlRenderer() builds the
 * renderer and init() makes its GL objects, after which renderPhase() may run. Each frame
 * collect() turns the scene's active components into plain lists of instances, shadows and quads,
 * and addUi() appends the interface to the same quad list. The lists are then uploaded and drawn:
 * opaque models first, then blended shadows and world quads, then the UI. Static models skip these
 * lists: they are merged into one buffer per parent object, rebuilt only when the set of models
 * changes or the group is marked dirty.
 */
#include "engine/render/GlRenderer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/ParticleSampler.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteImage.h"
#include "engine/render/TextLabel.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/WorldTextLabel.h"
#include "engine/render/detail/GlApi.h"
#include "engine/render/detail/GlShaders.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

using namespace gl;

// Capacities fixed at start-up, so that a frame never grows a buffer.
constexpr std::size_t kMaxInstances = 8192;  // moving model parts per frame
constexpr std::size_t kMaxShadows = 512;     // blob shadows per frame
constexpr double kShakeSeconds = 0.45;       // how long a shaking effect jolts the view
constexpr std::size_t kMaxQuads = 16384;     // sprites, glyphs, particles and UI per frame
constexpr std::size_t kMaxParticles = 8192;  // particles per frame
// When a list is full, further entries are dropped for that frame. A new batch also starts where
// the quad kind changes and where the UI begins, not only at a new texture.
constexpr std::size_t kMaxBatches = 1024;    // texture changes per frame

// Light of the world, in linear light: a warm sun from above-left (of a camera looking along
// +Z) and a cool sky over a warm ground. An upward face of a colour shows about that colour.
const Vec3 kSunDir = glm::normalize(Vec3(-0.55f, 1.f, -0.35f));
const Vec3 kSunColor(0.62f, 0.56f, 0.47f);
const Vec3 kSky(0.50f, 0.55f, 0.62f);
const Vec3 kGround(0.30f, 0.27f, 0.24f);
const Vec3 kShadowColor(0.08f, 0.09f, 0.13f);
constexpr float kShadowAlpha = 0.45f;

// One moving part as the GPU reads it: the matrix as four columns at bytes 0, 16, 32 and 48, the
// colour at byte 64. drawInstances() uses these offsets as plain numbers, so the layout must stay
// in step with them.
struct Instance {
  Mat4 model;
  Color color;
};
static_assert(sizeof(Instance) == 80);

// Vertex of a merged static group: position at byte 0, normal at 12, colour at 24, the offsets
// groupFor() gives to GL. The colour is packed into four bytes, which GL expands to 0..1.
struct StaticVertex {
  Vec3 pos;
  Vec3 normal;
  std::uint8_t color[4];
};
static_assert(sizeof(StaticVertex) == 28);

// A corner of a shape's mesh with its face's normal (every corner belongs to one triangle,
// so the normal is per face: flat shading).
struct MeshVertex {
  Vec3 pos;
  Vec3 normal;
};
static_assert(sizeof(MeshVertex) == 24);

// Unit normal by the right-hand rule for counter-clockwise corners: (0,0,0), (0,0,1), (1,0,0)
// gives (0,1,0). A triangle without area has a cross product of length 0, so it gets an upward
// normal instead of a division by zero.
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) {
  const Vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  return len > 0.f ? n / len : Vec3(0.f, 1.f, 0.f);
}

// centerRadius holds the centre on the ground in xyz and the radius in w. The colour follows at
// byte 16, as the shadow vertex array in init() expects.
struct ShadowInstance {
  Vec4 centerRadius;
  Color color;
};

// Corner of a sprite, glyph, particle or UI quad. The fields start at bytes 0, 12, 20, 36 and 52,
// which init() repeats as numbers. In params, x is the QuadMode, y the outline width of a glyph, z
// is 1 for quads of the world and 0 for those of the UI, and w is 0.
struct QuadVertex {
  Vec3 pos;
  Vec2 uv;
  Color color;
  Color outline;
  Vec4 params;
};
static_assert(sizeof(QuadVertex) == 68);

// The mode travels to the shader as a float in QuadVertex::params.x. The order matters: kindOf()
// takes every value from 2 upwards as a particle shape.
enum QuadMode : int { kModeImage = 0, kModeGlyph = 1, kModeDisc = 2, kModeStar = 3, kModeNote = 4 };

// Which program draws a quad: each kind has a fragment shader of its own, so that a pixel of
// an image pays nothing for the glyph and particle shapes.
enum QuadKind : int { kKindImage = 0, kKindGlyph = 1, kKindParticle = 2 };

// Compares against halves because the mode is stored as a float: 0 gives an image, 1 a glyph, and
// 2, 3 and 4 share the particle program.
QuadKind kindOf(float mode) {
  return mode < 0.5f ? kKindImage : (mode < 1.5f ? kKindGlyph : kKindParticle);
}

// A run of neighbouring quads in quads_ that one draw call can cover. Both numbers count quads, so
// they are multiplied by 6 to get indices.
struct QuadBatch {
  GLuint texture;
  QuadKind kind;
  std::size_t first;  // quad index
  std::size_t count;
};

// Clamps before rounding, so that a colour brighter than 1 becomes 255 instead of wrapping round;
// 0.5 becomes 128.
std::uint8_t toByte(float v) {
  return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f));
}

// A driver's log as one line: its line breaks become "; ", trailing blanks go.
std::string oneLine(const char* log) {
  std::string s;
  // A line break adds "; " only if the text so far does not end in a blank, so "\r\n" and empty
  // lines give one separator: "a\r\nb\n" becomes "a; b; " and is then trimmed to "a; b".
  for (const char* c = log; *c; ++c) {
    if (*c == '\n' || *c == '\r') {
      if (!s.empty() && s.back() != ' ') s += "; ";
    } else {
      s += *c;
    }
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == ';')) s.pop_back();
  return s;
}

const void* offsetPtr(std::size_t bytes) {
  // GL takes buffer offsets through a pointer parameter.
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

// Owns its GL names and deletes them in release(), so it can't be copied: two copies would delete
// the same names. The GL context must be current whenever init(), a frame, readPixels() or the
// destructor runs.
class GlRenderer final : public Renderer {
 public:
  explicit GlRenderer(bool es) : es_(es) {}
  ~GlRenderer() override { release(); }
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  Result<void> init(GlProcLoader loader, const std::string& fontPath);

  void renderPhase(Scene& scene) override;
  // Must run while the object still has its components and transform. Groups are marked dirty
  // because signatures are made of addresses: a new model at the address of a destroyed one could
  // give the old signature and leave stale geometry on screen. Clearing root frees the group's
  // buffers for another root and keeps a new transform at that address from being taken for the
  // old one.
  void onObjectDestroyed(GameObject& obj) override {
    // One-shot sound objects come and go all the time: only a static model's end matters.
    const Model* m = obj.getComponent<Model>();
    const bool staticModel = m && m->isStatic;
    for (auto& g : groups_) {
      if (staticModel) g.dirty = true;
      if (g.root == &obj.transform()) g.root = nullptr;
    }
  }
  RenderStats stats() const override { return stats_; }
  bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;

 private:
  struct Program {
    GLuint id = 0;
    // Location -1 means the program has no such uniform. GL ignores a value set at -1, which lets
    // setFrameUniforms() serve programs with different uniforms.
    GLint viewProj = -1, eye = -1, sunDir = -1, sunColor = -1, sky = -1, ground = -1, fogColor = -1,
          fog = -1, tex = -1, shadowColor = -1, viewDir = -1;
  };
  // Static models under one root object, merged into one buffer in the root's space.
  struct StaticGroup {
    // Null marks a free group, whose vertex array and buffer groupFor() hands to the next new
    // root.
    Transform* root = nullptr;
    GLuint vbo = 0;
    GLuint vao = 0;
    GLsizei vertices = 0;
    std::uint64_t signature = 0;  // which models were merged
    std::uint64_t seen = 0;       // which models are active this frame
    // Forces a rebuild even where signature and seen agree.
    bool dirty = true;
    // Set when at least one static model of the group is active this frame; other groups are not
    // drawn but keep their geometry.
    bool used = false;
  };

  Result<Program> buildProgram(const char* vs, const char* fs);
  Result<GLuint> compile(GLenum kind, const char* body);
  void setFrameUniforms(const Program& p, const Mat4& viewProj);
  void release();

  void collect(Scene& scene);
  void drawStatic(Scene& scene);
  void rebuildGroup(Scene& scene, StaticGroup& g);
  void addModelInstances(const Model& m, double now);
  void drawInstances();
  void drawShadows();
  void addSprite(const Sprite& s);
  void addParticles(const ParticleEffect& fx, double now);
  void addWorldText(const WorldTextLabel& label);
  void addUi(Scene& scene);
  GLuint imageTexture(const SpriteImage* image);
  void pushQuad(const std::array<Vec3, 4>& corners, Rect uv, Color color, Color outline,
                Vec4 params, GLuint texture);
  void drawQuads(std::size_t fromBatch, std::size_t toBatch, const Mat4& viewProj, bool world);
  StaticGroup& groupFor(Transform* root);

  bool es_;
  Api gl_;
  bool loaded_ = false;  // every entry point found
  bool ready_ = false;   // everything made: frames can be drawn
  Program lit_, shadow_;
  std::array<Program, 3> quad_{};  // by QuadKind
  std::array<GLuint, kShapeCount> shapeVbo_{};
  std::array<GLsizei, kShapeCount> shapeVerts_{};
  GLuint instanceVao_ = 0, instanceVbo_ = 0;
  GLuint shadowVao_ = 0, shadowQuadVbo_ = 0, shadowVbo_ = 0;
  GLuint quadVao_ = 0, quadVbo_ = 0, quadIbo_ = 0;
  GLuint whiteTex_ = 0;
  GLuint fontTex_ = 0;
  std::unique_ptr<Font> font_;
  // Textures by image address, made on first use by imageTexture() and kept until release(). The
  // pixels are read once, when the texture is made.
  std::vector<std::pair<const SpriteImage*, GLuint>> images_;
  UiDrawList ui_;
  std::vector<GlyphQuad> glyphs_;

  std::vector<StaticGroup> groups_;
  std::vector<StaticVertex> staticScratch_;
  // Moving parts as collected (any shape order), then sorted by shape for upload.
  std::vector<Instance> instances_;
  std::vector<std::uint8_t> instanceShapes_;
  // Sized in full by init(), since the sort in drawInstances() writes it by index and out of
  // order.
  std::vector<Instance> instanceUpload_;
  std::vector<ShadowInstance> shadows_;
  std::vector<QuadVertex> quads_;
  std::vector<QuadBatch> batches_;
  std::vector<ParticleSample> particles_;

  // The frame being drawn.
  const Camera* camera_ = nullptr;
  // Includes the jolt of shaking effects once collect() has found its strength; eye_ stays at the
  // unshaken place.
  Mat4 viewProj_{1.f};
  float shake_ = 0.f;  // the strongest jolt of the effects collected this frame, world units
  Vec3 eye_{0.f};
  Vec3 camRight_{1.f, 0.f, 0.f}, camUp_{0.f, 1.f, 0.f}, camForward_{0.f, 0.f, 1.f};
  Color fogColor_{0.f};
  Vec3 fog_{0.f};
  Vec2 screen_{0.f};
  RenderStats stats_;
  bool drawn_ = false;
  std::size_t uiStart_ = 0;  // first quad of the UI: no batch reaches back over it
};

// Returns a shader the caller must delete. On failure the shader is deleted here and the driver's
// log becomes the error message.
Result<GLuint> GlRenderer::compile(GLenum kind, const char* body) {
  // GLSL wants the version line before all other code, so the shader bodies carry none and the
  // header goes in as the first of two strings. GLSL ES has no default float precision in fragment
  // shaders, hence the precision lines.
  const char* header = es_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                           : "#version 330 core\n";
  const char* parts[2] = {header, body};
  const GLuint s = gl_.CreateShader(kind);
  gl_.ShaderSource(s, 2, parts, nullptr);
  gl_.CompileShader(s);
  GLint ok = 0;
  gl_.GetShaderiv(s, kCompileStatus, &ok);
  if (!ok) {
    char log[1024] = {};
    gl_.GetShaderInfoLog(s, sizeof log, nullptr, log);
    gl_.DeleteShader(s);
    return Error{std::string("renderer: a shader does not compile: ") + oneLine(log)};
  }
  return s;
}

// Compiles and links a vertex and a fragment shader and looks up the uniforms. Each failing path
// deletes what was made so far, so the caller has nothing to free on error.
Result<GlRenderer::Program> GlRenderer::buildProgram(const char* vs, const char* fs) {
  auto v = compile(kVertexShader, vs);
  if (!v) return v.error();
  auto f = compile(kFragmentShader, fs);
  if (!f) {
    gl_.DeleteShader(*v);
    return f.error();
  }
  Program p;
  p.id = gl_.CreateProgram();
  gl_.AttachShader(p.id, *v);
  gl_.AttachShader(p.id, *f);
  // Every program gets the same attribute locations, so one vertex array works with whichever
  // program is in use. Names a shader doesn't have are ignored. A matrix takes four locations in a
  // row, one per column. Binding takes effect at the next link, so it has to come before
  // LinkProgram.
  const std::pair<GLuint, const char*> attribs[] = {
      {kAttrPos, "aPos"},      {kAttrColor, "aColor"},     {kAttrM0, "aM0"},
      {kAttrM0 + 1, "aM1"},    {kAttrM0 + 2, "aM2"},       {kAttrM0 + 3, "aM3"},
      {kAttrUv, "aUv"},        {kAttrOutline, "aOutline"}, {kAttrParams, "aParams"},
      {kAttrNormal, "aNormal"}};
  for (auto& [loc, name] : attribs) gl_.BindAttribLocation(p.id, loc, name);
  gl_.LinkProgram(p.id);
  // Once linked, the program no longer needs its shaders; GL frees a shader marked for deletion
  // when the program it is attached to goes.
  gl_.DeleteShader(*v);
  gl_.DeleteShader(*f);
  GLint ok = 0;
  gl_.GetProgramiv(p.id, kLinkStatus, &ok);
  if (!ok) {
    char log[1024] = {};
    gl_.GetProgramInfoLog(p.id, sizeof log, nullptr, log);
    gl_.DeleteProgram(p.id);
    return Error{std::string("renderer: a shader program does not link: ") + oneLine(log)};
  }
  auto loc = [&](const char* n) { return gl_.GetUniformLocation(p.id, n); };
  p.viewProj = loc("uViewProj");
  p.eye = loc("uEye");
  p.sunDir = loc("uSunDir");
  p.sunColor = loc("uSunColor");
  p.sky = loc("uSky");
  p.ground = loc("uGround");
  p.fogColor = loc("uFogColor");
  p.fog = loc("uFog");
  p.tex = loc("uTex");
  p.shadowColor = loc("uShadowColor");
  p.viewDir = loc("uViewDir");
  return p;
}

// Makes everything a frame needs, in an order that allows leaving at any step: loaded_ is set as
// soon as GL can be called, so the destructor can clean up a partial start, and ready_ comes last,
// so that no frame is drawn before all is in place. With an empty fontPath there is no font and
// text is not drawn.
Result<void> GlRenderer::init(GlProcLoader loader, const std::string& fontPath) {
  if (const char* missing = gl_.load(loader))
    return Error{std::string("renderer: the GL context lacks ") + missing};
  loaded_ = true;
  if (!fontPath.empty()) {
    auto f = Font::load(fontPath);
    if (!f) return f.error();
    font_ = std::move(*f);
  }
  auto lit = buildProgram(kLitVertex, kLitFragment);
  if (!lit) return lit.error();
  lit_ = *lit;
  auto sh = buildProgram(kShadowVertex, kShadowFragment);
  if (!sh) return sh.error();
  shadow_ = *sh;
  // The order must match QuadKind, since drawQuads() indexes quad_ by kind.
  const char* quadFragments[3] = {kQuadImageFragment, kQuadGlyphFragment, kQuadParticleFragment};
  for (std::size_t k = 0; k < 3; ++k) {
    auto qd = buildProgram(kQuadVertex, quadFragments[k]);
    if (!qd) return qd.error();
    quad_[k] = *qd;
  }

  // One buffer of corners and face normals per shape.
  std::vector<MeshVertex> corners;
  for (int i = 0; i < kShapeCount; ++i) {
    const auto& mesh = primitiveMesh(static_cast<Shape>(i));
    const auto si = static_cast<std::size_t>(i);
    corners.clear();
    // Three points make a triangle; the test t + 2 < size leaves out an incomplete one at the end.
    // A mesh of 36 points gives 12 triangles.
    for (std::size_t t = 0; t + 2 < mesh.size(); t += 3) {
      const Vec3 n = faceNormal(mesh[t], mesh[t + 1], mesh[t + 2]);
      for (std::size_t k = 0; k < 3; ++k) corners.push_back({mesh[t + k], n});
    }
    gl_.GenBuffers(1, &shapeVbo_[si]);
    gl_.BindBuffer(kArrayBuffer, shapeVbo_[si]);
    gl_.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(corners.size() * sizeof(MeshVertex)),
                   corners.data(), kStaticDraw);
    shapeVerts_[si] = static_cast<GLsizei>(corners.size());
  }
  // Only the storage is made here. The attributes of this vertex array are set in drawInstances(),
  // because their offsets differ for each shape and frame.
  gl_.GenVertexArrays(1, &instanceVao_);
  gl_.GenBuffers(1, &instanceVbo_);
  gl_.BindBuffer(kArrayBuffer, instanceVbo_);
  gl_.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(kMaxInstances * sizeof(Instance)), nullptr,
                 kStreamDraw);

  // Shadows: one unit quad (two triangles in XZ) drawn per instance.
  const float quad[] = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, -1, 1, 0, 1, -1, 0, 1};
  gl_.GenVertexArrays(1, &shadowVao_);
  gl_.BindVertexArray(shadowVao_);
  gl_.GenBuffers(1, &shadowQuadVbo_);
  gl_.BindBuffer(kArrayBuffer, shadowQuadVbo_);
  gl_.BufferData(kArrayBuffer, sizeof quad, quad, kStaticDraw);
  gl_.EnableVertexAttribArray(kAttrPos);
  gl_.VertexAttribPointer(kAttrPos, 3, kFloat, 0, 12, nullptr);
  gl_.GenBuffers(1, &shadowVbo_);
  gl_.BindBuffer(kArrayBuffer, shadowVbo_);
  gl_.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(kMaxShadows * sizeof(ShadowInstance)),
                 nullptr, kStreamDraw);
  // The shadow program reads centre and radius from the location that holds the first matrix
  // column elsewhere. A divisor of 1 moves the attribute on once per shadow instead of once per
  // corner.
  gl_.EnableVertexAttribArray(kAttrM0);
  gl_.VertexAttribPointer(kAttrM0, 4, kFloat, 0, sizeof(ShadowInstance), nullptr);
  gl_.VertexAttribDivisor(kAttrM0, 1);
  gl_.EnableVertexAttribArray(kAttrColor);
  gl_.VertexAttribPointer(kAttrColor, 4, kFloat, 0, sizeof(ShadowInstance), offsetPtr(16));
  gl_.VertexAttribDivisor(kAttrColor, 1);

  // Quads: a fixed index buffer of two triangles per quad, vertices streamed each frame.
  gl_.GenVertexArrays(1, &quadVao_);
  gl_.BindVertexArray(quadVao_);
  gl_.GenBuffers(1, &quadVbo_);
  gl_.BindBuffer(kArrayBuffer, quadVbo_);
  gl_.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(kMaxQuads * 4 * sizeof(QuadVertex)), nullptr,
                 kStreamDraw);
  {
    std::vector<std::uint32_t> idx(kMaxQuads * 6);
    // Quad 1 uses vertices 4 to 7 and gets the indices 4, 5, 6, 4, 6, 7. Since quad q owns
    // vertices 4q to 4q + 3, this buffer never has to change.
    for (std::uint32_t q = 0; q < kMaxQuads; ++q) {
      const std::uint32_t b = q * 4;
      const std::uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::memcpy(&idx[q * 6], tri, sizeof tri);
    }
    gl_.GenBuffers(1, &quadIbo_);
    // The index buffer binding is part of the bound vertex array, so quadVao_ must still be bound
    // here; drawQuads() then gets the indices by binding the vertex array alone.
    gl_.BindBuffer(kElementArrayBuffer, quadIbo_);
    gl_.BufferData(kElementArrayBuffer, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                   kStaticDraw);
  }
  const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
  gl_.EnableVertexAttribArray(kAttrPos);
  gl_.VertexAttribPointer(kAttrPos, 3, kFloat, 0, stride, offsetPtr(0));
  gl_.EnableVertexAttribArray(kAttrUv);
  gl_.VertexAttribPointer(kAttrUv, 2, kFloat, 0, stride, offsetPtr(12));
  gl_.EnableVertexAttribArray(kAttrColor);
  gl_.VertexAttribPointer(kAttrColor, 4, kFloat, 0, stride, offsetPtr(20));
  gl_.EnableVertexAttribArray(kAttrOutline);
  gl_.VertexAttribPointer(kAttrOutline, 4, kFloat, 0, stride, offsetPtr(36));
  gl_.EnableVertexAttribArray(kAttrParams);
  gl_.VertexAttribPointer(kAttrParams, 4, kFloat, 0, stride, offsetPtr(52));
  gl_.BindVertexArray(0);

  // A white texel: the texture of untextured quads.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  gl_.GenTextures(1, &whiteTex_);
  gl_.BindTexture(kTexture2D, whiteTex_);
  gl_.TexImage2D(kTexture2D, 0, static_cast<GLint>(kRgba8), 1, 1, 0, kRgba, kUnsignedByte, white);
  // The default minifying filter needs mipmaps, and a texture without them would be incomplete and
  // not show its texel. Setting a plain filter avoids that.
  gl_.TexParameteri(kTexture2D, kTextureMinFilter, static_cast<GLint>(kLinear));
  gl_.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(kLinear));

  if (font_) {
    gl_.GenTextures(1, &fontTex_);
    gl_.BindTexture(kTexture2D, fontTex_);
    // The atlas has one byte per pixel and unpadded rows. With GL's default alignment of 4, a
    // width that is not a multiple of 4 would be read skewed.
    gl_.PixelStorei(kUnpackAlignment, 1);
    const int n = font_->atlasSize();
    gl_.TexImage2D(kTexture2D, 0, static_cast<GLint>(kR8), n, n, 0, kRed, kUnsignedByte,
                   font_->atlas().data());
    gl_.TexParameteri(kTexture2D, kTextureMinFilter, static_cast<GLint>(kLinear));
    gl_.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(kLinear));
    gl_.TexParameteri(kTexture2D, kTextureWrapS, static_cast<GLint>(kClampToEdge));
    gl_.TexParameteri(kTexture2D, kTextureWrapT, static_cast<GLint>(kClampToEdge));
  }
  images_.reserve(64);
  glyphs_.reserve(256);
  instances_.reserve(kMaxInstances);
  instanceShapes_.reserve(kMaxInstances);
  // Resized, not reserved: this list and particles_ are written in place, while the others grow by
  // push_back within their reserved room.
  instanceUpload_.resize(kMaxInstances);
  shadows_.reserve(kMaxShadows);
  quads_.reserve(kMaxQuads * 4);
  batches_.reserve(kMaxBatches);
  particles_.resize(kMaxParticles);
  groups_.reserve(64);
  ready_ = true;
  return {};
}

// Deletes every GL object this renderer made. Clearing loaded_ first makes a second call do
// nothing, and a renderer whose entry points were not found makes no GL call at all.
void GlRenderer::release() {
  // Also after a failed init: names never made are 0, which GL ignores.
  if (!loaded_) return;
  loaded_ = false;
  for (auto& g : groups_) {
    gl_.DeleteBuffers(1, &g.vbo);
    gl_.DeleteVertexArrays(1, &g.vao);
  }
  gl_.DeleteBuffers(kShapeCount, shapeVbo_.data());
  const GLuint buffers[] = {instanceVbo_, shadowQuadVbo_, shadowVbo_, quadVbo_, quadIbo_};
  gl_.DeleteBuffers(5, buffers);
  const GLuint vaos[] = {instanceVao_, shadowVao_, quadVao_};
  gl_.DeleteVertexArrays(3, vaos);
  gl_.DeleteTextures(1, &whiteTex_);
  if (fontTex_) gl_.DeleteTextures(1, &fontTex_);
  for (auto& [img, tex] : images_) gl_.DeleteTextures(1, &tex);
  for (const Program* p : {&lit_, &shadow_, &quad_[0], &quad_[1], &quad_[2]})
    gl_.DeleteProgram(p->id);
  ready_ = false;
}

// Makes the program current and sets the frame's shared values. UseProgram has to come first,
// because uniforms are written to the program in use. It reads eye_, fog_, fogColor_ and
// camForward_, so renderPhase() must have filled them.
void GlRenderer::setFrameUniforms(const Program& p, const Mat4& viewProj) {
  gl_.UseProgram(p.id);
  gl_.UniformMatrix4fv(p.viewProj, 1, 0, &viewProj[0][0]);
  gl_.Uniform3f(p.eye, eye_.x, eye_.y, eye_.z);
  gl_.Uniform3f(p.sunDir, kSunDir.x, kSunDir.y, kSunDir.z);
  gl_.Uniform3f(p.sunColor, kSunColor.x, kSunColor.y, kSunColor.z);
  gl_.Uniform3f(p.sky, kSky.x, kSky.y, kSky.z);
  gl_.Uniform3f(p.ground, kGround.x, kGround.y, kGround.z);
  gl_.Uniform3f(p.fogColor, fogColor_.r, fogColor_.g, fogColor_.b);
  gl_.Uniform3f(p.fog, fog_.x, fog_.y, fog_.z);
  gl_.Uniform3f(p.shadowColor, kShadowColor.x, kShadowColor.y, kShadowColor.z);
  gl_.Uniform3f(p.viewDir, camForward_.x, camForward_.y, camForward_.z);
  gl_.Uniform1i(p.tex, 0);
}

// --- the frame -------------------------------------------------------------------------------

void GlRenderer::renderPhase(Scene& scene) {
  if (!ready_) return;
  // Cleared before the size check, so a frame without an area to draw on reports zero draw calls.
  stats_ = {};
  screen_ = scene.input().screenSize();
  const int w = static_cast<int>(screen_.x), h = static_cast<int>(screen_.y);
  if (w <= 0 || h <= 0) return;

  // The first active camera in scene order is used. Without one the screen is cleared to black and
  // only the UI is drawn.
  camera_ = nullptr;
  for (Component* c : scene.components())
    if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->isActiveAndEnabled()) {
      camera_ = cam;
      break;
    }
  const Color bg = camera_ ? camera_->background : Color(0.f, 0.f, 0.f, 1.f);
  gl_.BindFramebuffer(kFramebuffer, 0);
  gl_.Viewport(0, 0, w, h);
  // Clear obeys the depth mask: with depth writing off, the depth of the last frame would stay.
  gl_.DepthMask(1);
  gl_.ClearColor(bg.r, bg.g, bg.b, 1.f);
  gl_.Clear(kColorBufferBit | kDepthBufferBit);
  drawn_ = true;

  quads_.clear();
  batches_.clear();
  // Zero while the world is collected, so that the UI test in pushQuad() doesn't split the world's
  // batches.
  uiStart_ = 0;
  if (camera_) {
    viewProj_ = camera_->viewProjection(screen_);
    const Transform& ct = camera_->gameObject().transform();
    eye_ = ct.position();
    const Quat r = ct.rotation();
    // The camera's axes must be known before collect(), which builds particles and world text from
    // them so that they face the viewer.
    camRight_ = r * Vec3(1.f, 0.f, 0.f);
    camUp_ = r * Vec3(0.f, 1.f, 0.f);
    camForward_ = r * Vec3(0.f, 0.f, 1.f);
    fogColor_ = bg;
    // Fog counts as on only if its end lies beyond its start. The end is kept at least slightly
    // above the start even when fog is off: start 20 and end 0 become 20, about 20.001, and 0 for
    // off.
    const float fogOn = camera_->fogEnd > camera_->fogStart ? 1.f : 0.f;
    fog_ = Vec3(camera_->fogStart, std::max(camera_->fogEnd, camera_->fogStart + 1e-3f), fogOn);
    shake_ = 0.f;
    collect(scene);
    if (shake_ > 0.f) {
      // The jolt moves the eye along the screen's axes, on a path that depends on the time only.
      const double t = scene.clock().time();
      // Runs after collect(), which finds the strongest shake. The two sines have different
      // speeds, so the path doesn't repeat a simple line; with a shake of 0.2 the eye moves at
      // most 0.2 along each axis. Moving the world by -offset equals moving the eye by offset.
      const Vec3 offset = (camRight_ * static_cast<float>(std::sin(t * 71.0)) +
                           camUp_ * static_cast<float>(std::sin(t * 53.0 + 1.3))) *
                          shake_;
      viewProj_ = viewProj_ * glm::translate(Mat4(1.f), -offset);
    }
  }
  // The UI's quads follow the world's in the same stream, in batches of their own (they are
  // drawn with another matrix).
  const std::size_t uiBatch = batches_.size();
  // Has to be set before addUi(): the first UI quad then opens a batch even if texture and kind
  // match the last world quad, which keeps uiBatch a clean border between the two matrices.
  uiStart_ = quads_.size() / 4;
  addUi(scene);
  if (!quads_.empty()) {
    gl_.BindBuffer(kArrayBuffer, quadVbo_);
    // Passing no data gives the buffer fresh storage, so the driver needn't wait for draws of the
    // last frame that still read the old contents. The vertices then go in with BufferSubData.
    gl_.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(kMaxQuads * 4 * sizeof(QuadVertex)),
                   nullptr, kStreamDraw);
    gl_.BufferSubData(kArrayBuffer, 0, static_cast<GLsizeiptr>(quads_.size() * sizeof(QuadVertex)),
                      quads_.data());
  }

  if (camera_) {
    gl_.Enable(kDepthTest);
    gl_.DepthFunc(kLequal);
    gl_.Disable(kBlend);
    // The camera mirrors the right-handed world (see Camera), so outside faces, wound
    // counter-clockwise in the world, are clockwise on screen.
    gl_.Enable(kCullFace);
    gl_.CullFace(kBack);
    gl_.FrontFace(kCw);
    setFrameUniforms(lit_, viewProj_);
    drawStatic(scene);
    drawInstances();

    gl_.Disable(kCullFace);
    gl_.Enable(kBlend);
    gl_.BlendFunc(kSrcAlpha, kOneMinusSrcAlpha);
    // Blended quads are tested against the depth of the opaque models but don't write their own,
    // so a transparent pixel can't hide something drawn later. Among themselves they show in the
    // order they were collected.
    gl_.DepthMask(0);
    drawShadows();
    drawQuads(0, uiBatch, viewProj_, true);
    gl_.DepthMask(1);
  }
  // The UI, over everything, in pixels with the origin at the bottom-left.
  gl_.Disable(kDepthTest);
  // Set again here because the camera block above may have been skipped.
  gl_.Disable(kCullFace);
  gl_.Enable(kBlend);
  gl_.BlendFunc(kSrcAlpha, kOneMinusSrcAlpha);
  drawQuads(uiBatch, batches_.size(), glm::ortho(0.f, screen_.x, 0.f, screen_.y, -1.f, 1.f), false);
  gl_.Disable(kBlend);
  gl_.BindVertexArray(0);
}

// Finds the group of a root, or reuses a free one, or adds one. A reused group is marked dirty, as
// its buffer still holds the geometry of the former root. The reference is valid until the next
// group is added, which may move the list.
GlRenderer::StaticGroup& GlRenderer::groupFor(Transform* root) {
  for (auto& g : groups_)
    if (g.root == root) return g;
  for (auto& g : groups_)  // a group whose root was destroyed
    if (!g.root) {
      g.root = root;
      g.dirty = true;
      return g;
    }
  StaticGroup& g = groups_.emplace_back();
  g.root = root;
  gl_.GenBuffers(1, &g.vbo);
  gl_.GenVertexArrays(1, &g.vao);
  gl_.BindVertexArray(g.vao);
  gl_.BindBuffer(kArrayBuffer, g.vbo);
  gl_.EnableVertexAttribArray(kAttrPos);
  // The vertex array remembers the buffer and its layout, so a rebuild only has to refill the same
  // buffer.
  gl_.VertexAttribPointer(kAttrPos, 3, kFloat, 0, sizeof(StaticVertex), offsetPtr(0));
  gl_.EnableVertexAttribArray(kAttrNormal);
  gl_.VertexAttribPointer(kAttrNormal, 3, kFloat, 0, sizeof(StaticVertex), offsetPtr(12));
  gl_.EnableVertexAttribArray(kAttrColor);
  gl_.VertexAttribPointer(kAttrColor, 4, kUnsignedByte, 1, sizeof(StaticVertex), offsetPtr(24));
  gl_.BindVertexArray(0);
  return g;
}

// Static models are batched by their parent object and drawn with its pose: a level whose
// scenery hangs under it slides in without a rebuild, whoever its own parent is.
Transform* anchorOf(Transform& t) {
  // An object without a parent is its own root and shares a group with its static children.
  return t.parent() ? t.parent() : &t;
}

// A material's colour is read anew each frame, while a merged buffer holds fixed colours. A static
// model with such a part is therefore drawn through the instance list.
bool hasMaterialPart(const Model& m) {
  for (const auto& p : m.parts)
    if (p.material) return true;
  return false;
}

// Mixes a model's address into a running hash that depends on order, so collect() and
// rebuildGroup() must visit the models in the same order. Only addresses count: a changed colour,
// part or pose relative to the root doesn't alter the signature and doesn't cause a rebuild.
std::uint64_t mixSignature(std::uint64_t s, const void* p) {
  s ^= reinterpret_cast<std::uintptr_t>(p) + 0x9e3779b97f4a7c15ULL + (s << 6) + (s >> 2);
  return s;
}

// Empties the lists of the last frame and fills them from the active components. Quads join in
// scene order, which is also their blending order. It works out each group's seen value but leaves
// any rebuild to drawStatic().
void GlRenderer::collect(Scene& scene) {
  instances_.clear();
  instanceShapes_.clear();
  shadows_.clear();
  for (auto& g : groups_) {
    g.seen = 0;
    g.used = false;
  }
  const double now = scene.clock().time();
  for (Component* c : scene.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* m = dynamic_cast<Model*>(c)) {
      if (m->isStatic && !hasMaterialPart(*m)) {
        StaticGroup& g = groupFor(anchorOf(m->transform()));
        g.used = true;
        g.seen = mixSignature(g.seen + 1, m);
      } else {
        addModelInstances(*m, now);
      }
      if (m->shadow > 0.f && !m->isStatic && shadows_.size() < kMaxShadows) {
        const Mat4 w = m->transform().localToWorld();
        // The disc has one radius, so the larger of the object's X and Z scales is used.
        const float scale = std::max(glm::length(Vec3(w[0])), glm::length(Vec3(w[2])));
        const Vec3 p(w[3]);
        // The shadow fades as the object rises and is gone 4 units above its ground: at a height
        // of 2 the fade is 0.5 and the alpha 0.45 * 0.5 = 0.225. The disc lies 0.02 above the
        // ground so that it doesn't flicker against it.
        const float lift = std::max(0.f, p.y - m->ground);
        const float fade = clamp01(1.f - lift / 4.f);
        if (scale > 1e-3f && fade > 0.f)
          shadows_.push_back({Vec4(p.x, m->ground + 0.02f, p.z, m->shadow * scale),
                              Color(0.f, 0.f, 0.f, kShadowAlpha * fade)});
      }
    } else if (auto* s = dynamic_cast<Sprite*>(c)) {
      addSprite(*s);
    } else if (auto* fx = dynamic_cast<ParticleEffect*>(c)) {
      addParticles(*fx, now);
      if (fx->shake > 0.f && fx->played()) {
        const double age = now - fx->playStarted();
        if (age >= 0.0 && age < kShakeSeconds) {
          // The jolt dies away with the square of the time left: halfway, at 0.225 s, a quarter of
          // fx->shake remains. Several effects don't add up, the strongest wins.
          const float left = 1.f - static_cast<float>(age / kShakeSeconds);
          shake_ = std::max(shake_, fx->shake * left * left);
        }
      }
    } else if (auto* text = dynamic_cast<WorldTextLabel*>(c)) {
      addWorldText(*text);
    }
  }
}

// Merges the active static models under g.root into one list of triangles in the root's space.
// Because the root's own pose is taken out here and put back in drawStatic(), the whole group can
// move without a rebuild.
void GlRenderer::rebuildGroup(Scene& scene, StaticGroup& g) {
  staticScratch_.clear();
  const Mat4 toRoot = glm::inverse(g.root->localToWorld());
  // The signature gets a loop of its own, since the geometry below is visited in two rounds and
  // would mix the addresses in another order than collect(). The conditions must match those in
  // collect(), or the two values would differ and the group would be rebuilt every frame.
  std::uint64_t sig = 0;
  for (Component* c : scene.components()) {
    auto* m = dynamic_cast<Model*>(c);
    if (!m || !m->isActiveAndEnabled() || !m->isStatic || hasMaterialPart(*m) ||
        anchorOf(m->transform()) != g.root)
      continue;
    sig = mixSignature(sig + 1, m);
  }
  // Planes (grounds, mostly) go last, so that the depth test drops their pixels hidden under
  // the roads and buildings on them before they are shaded.
  for (bool planes : {false, true})
    for (Component* c : scene.components()) {
      auto* m = dynamic_cast<Model*>(c);
      if (!m || !m->isActiveAndEnabled() || !m->isStatic || hasMaterialPart(*m) ||
          anchorOf(m->transform()) != g.root)
        continue;
      const Mat4 local = toRoot * m->transform().localToWorld();
      for (const ModelPart& part : m->parts) {
        if ((part.shape == Shape::Plane) != planes) continue;
        const Mat4 pm = local * partMatrix(part, 0.f);
        StaticVertex v{};
        for (int k = 0; k < 4; ++k) v.color[k] = toByte(part.color[k]);
        const auto& mesh = primitiveMesh(part.shape);
        for (std::size_t t = 0; t + 2 < mesh.size(); t += 3) {
          const Vec3 p0(pm * Vec4(mesh[t], 1.f)), p1(pm * Vec4(mesh[t + 1], 1.f)),
              p2(pm * Vec4(mesh[t + 2], 1.f));
          // Taken from the corners after the transform, so the normal is right under uneven
          // scaling too.
          v.normal = faceNormal(p0, p1, p2);
          for (const Vec3& p : {p0, p1, p2}) {
            v.pos = p;
            staticScratch_.push_back(v);
          }
        }
      }
    }
  gl_.BindBuffer(kArrayBuffer, g.vbo);
  gl_.BufferData(kArrayBuffer,
                 static_cast<GLsizeiptr>(staticScratch_.size() * sizeof(StaticVertex)),
                 staticScratch_.data(), kStaticDraw);
  g.vertices = static_cast<GLsizei>(staticScratch_.size());
  g.signature = sig;
  g.dirty = false;
}

// Expects the lit program to be in use with its uniforms set, as renderPhase() leaves it.
void GlRenderer::drawStatic(Scene& scene) {
  for (auto& g : groups_) {
    if (!g.used || !g.root) continue;
    // A model added, removed, enabled or disabled changes seen, which no longer equals the
    // signature of the last build.
    if (g.dirty || g.signature != g.seen) rebuildGroup(scene, g);
    if (g.vertices == 0) continue;
    const Mat4 m = g.root->localToWorld();
    gl_.BindVertexArray(g.vao);
    // The matrix locations are not enabled as arrays in the group's vertex array, so GL uses these
    // constant values for every vertex. That lets the shader written for instances draw a static
    // group as well.
    for (unsigned k = 0; k < 4; ++k)
      gl_.VertexAttrib4f(kAttrM0 + k, m[k].x, m[k].y, m[k].z, m[k].w);
    gl_.DrawArrays(kTriangles, 0, g.vertices);
    ++stats_.drawCalls;
    stats_.triangles += g.vertices / 3;
  }
}

// Adds a model's parts with the pose of its animation state. The state comes from the nearest
// Animator, looked for on the object itself and then up through its parents; without one, or
// without states that match, the parts keep their rest pose.
void GlRenderer::addModelInstances(const Model& m, double now) {
  Mat4 world = m.transform().localToWorld();
  float swing = 0.f;
  bool posed = false;
  for (const auto& p : m.parts)
    if (p.pose != PoseSlot::None) posed = true;
  if (!m.runStates.empty() || !m.fallStates.empty()) {
    const Animator* anim = nullptr;
    for (Transform* t = &m.transform(); t && !anim; t = t->parent())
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
        // With a strideRate of 2 the swing goes through two full cycles per second; own shifts the
        // start by a part of a cycle.
        const double phase =
            (now * static_cast<double>(m.strideRate) + own) * 2.0 * std::numbers::pi;
        swing = static_cast<float>(std::sin(phase));
        // Two bobs per stride: the body rises as each foot pushes off.
        world = world * glm::translate(Mat4(1.f), Vec3(0.f, 0.06f * std::abs(swing), 0.f));
      } else if (in(m.fallStates)) {
        // Turns the model about its own origin so that its up axis points along its local -Z: it
        // lies down.
        world = world * glm::rotate(Mat4(1.f), glm::radians(-90.f), Vec3(1.f, 0.f, 0.f));
      }
    }
  }
  for (const ModelPart& part : m.parts) {
    if (instances_.size() >= kMaxInstances) return;
    // The shape number is used as an array index in drawInstances(), so a value out of range must
    // not get into the list.
    if (static_cast<std::size_t>(part.shape) >= kShapeCount) continue;  // not a shape
    Color c = part.material ? part.material->color() : part.color;
    if (part.pose == PoseSlot::BlinkA || part.pose == PoseSlot::BlinkB) {
      // The cycle lasts 0.4 s. At 0.1 s the fraction is 0.25, so BlinkA shows its full colour and
      // BlinkB a third of it; at 0.3 s it is 0.75 and they swap.
      const bool firstHalf = std::fmod(now * 2.5, 1.0) < 0.5;
      if (firstHalf != (part.pose == PoseSlot::BlinkA)) c = Color(Vec3(c) * (1.f / 3.f), c.a);
    }
    // The two lists must grow together, since entry i of instanceShapes_ belongs to entry i of
    // instances_.
    instances_.push_back({world * partMatrix(part, swing), c});
    instanceShapes_.push_back(static_cast<std::uint8_t>(part.shape));
  }
}

void GlRenderer::drawInstances() {
  if (instances_.empty()) return;
  // A counting sort by shape, so that each shape's instances are one range of the buffer.
  std::array<std::size_t, kShapeCount> count{}, first{};
  // For the shapes 2, 0, 2 the counts are 1 for shape 0 and 2 for shape 2, the ranges start at 0
  // and 1, and the upload order is second, first, third. Instances of the same shape keep their
  // order.
  for (std::uint8_t sh : instanceShapes_) ++count[sh];
  for (std::size_t s = 1; s < kShapeCount; ++s) first[s] = first[s - 1] + count[s - 1];
  std::array<std::size_t, kShapeCount> next = first;
  for (std::size_t i = 0; i < instances_.size(); ++i)
    instanceUpload_[next[instanceShapes_[i]]++] = instances_[i];
  gl_.BindVertexArray(instanceVao_);
  gl_.BindBuffer(kArrayBuffer, instanceVbo_);
  gl_.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(kMaxInstances * sizeof(Instance)), nullptr,
                 kStreamDraw);
  gl_.BufferSubData(kArrayBuffer, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                    instanceUpload_.data());
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  for (unsigned k = 0; k < 4; ++k) {
    gl_.EnableVertexAttribArray(kAttrM0 + k);
    gl_.VertexAttribDivisor(kAttrM0 + k, 1);
  }
  gl_.EnableVertexAttribArray(kAttrColor);
  gl_.VertexAttribDivisor(kAttrColor, 1);
  gl_.EnableVertexAttribArray(kAttrPos);
  gl_.EnableVertexAttribArray(kAttrNormal);
  for (std::size_t s = 0; s < kShapeCount; ++s) {
    const std::size_t n = count[s];
    if (n == 0) continue;
    // A plain instanced draw starts at instance 0, so each shape's range is reached by moving the
    // attribute offsets to its first instance.
    const std::size_t base = first[s] * sizeof(Instance);
    // VertexAttribPointer records the buffer bound at that moment. The instance buffer must be
    // bound again for each shape, because the shape's mesh buffer was bound at the end of the last
    // round.
    gl_.BindBuffer(kArrayBuffer, instanceVbo_);
    for (unsigned k = 0; k < 4; ++k)
      gl_.VertexAttribPointer(kAttrM0 + k, 4, kFloat, 0, stride, offsetPtr(base + k * 16));
    gl_.VertexAttribPointer(kAttrColor, 4, kFloat, 0, stride, offsetPtr(base + 64));
    gl_.BindBuffer(kArrayBuffer, shapeVbo_[s]);
    gl_.VertexAttribPointer(kAttrPos, 3, kFloat, 0, sizeof(MeshVertex), offsetPtr(0));
    gl_.VertexAttribPointer(kAttrNormal, 3, kFloat, 0, sizeof(MeshVertex), offsetPtr(12));
    gl_.DrawArraysInstanced(kTriangles, 0, shapeVerts_[s], static_cast<GLsizei>(n));
    ++stats_.drawCalls;
    stats_.triangles += shapeVerts_[s] / 3 * static_cast<int>(n);
  }
}

// Draws the discs in one instanced call. collect() stops at kMaxShadows, so the list fits the
// buffer.
void GlRenderer::drawShadows() {
  if (shadows_.empty()) return;
  gl_.UseProgram(shadow_.id);
  gl_.UniformMatrix4fv(shadow_.viewProj, 1, 0, &viewProj_[0][0]);
  gl_.Uniform3f(shadow_.shadowColor, kShadowColor.x, kShadowColor.y, kShadowColor.z);
  gl_.BindVertexArray(shadowVao_);
  gl_.BindBuffer(kArrayBuffer, shadowVbo_);
  gl_.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(kMaxShadows * sizeof(ShadowInstance)),
                 nullptr, kStreamDraw);
  gl_.BufferSubData(kArrayBuffer, 0,
                    static_cast<GLsizeiptr>(shadows_.size() * sizeof(ShadowInstance)),
                    shadows_.data());
  gl_.DrawArraysInstanced(kTriangles, 0, 6, static_cast<GLsizei>(shadows_.size()));
  ++stats_.drawCalls;
  stats_.triangles += 2 * static_cast<int>(shadows_.size());
}

// Appends one quad and extends the last batch or opens a new one. Quads are not sorted by texture,
// since blending depends on their order: textures A, A, B, A make three batches. Corners must come
// as bottom-left, bottom-right, top-right, top-left.
void GlRenderer::pushQuad(const std::array<Vec3, 4>& corners, Rect uv, Color color, Color outline,
                          Vec4 params, GLuint texture) {
  if (quads_.size() + 4 > kMaxQuads * 4) return;
  const std::size_t q = quads_.size() / 4;
  const QuadKind kind = kindOf(params.x);
  if (batches_.empty() || batches_.back().texture != texture || batches_.back().kind != kind ||
      (batches_.back().first < uiStart_ && q >= uiStart_)) {
    // Left before any vertex is added, so that each quad in the list belongs to a batch.
    if (batches_.size() >= kMaxBatches) return;
    batches_.push_back({texture, kind, q, 0});
  }
  ++batches_.back().count;
  // Corners: bottom-left, bottom-right, top-right, top-left; uv.min is the top-left texel
  // (rows grow downwards in images and the glyph atlas).
  const Vec2 uvs[4] = {Vec2(uv.min.x, uv.max.y), Vec2(uv.max.x, uv.max.y), Vec2(uv.max.x, uv.min.y),
                       Vec2(uv.min.x, uv.min.y)};
  for (int k = 0; k < 4; ++k) quads_.push_back({corners[k], uvs[k], color, outline, params});
}

void GlRenderer::addSprite(const Sprite& s) {
  Color c = s.color;
  if (s.image) c *= s.image->tint;
  if (c.a <= 0.002f) return;
  const Mat4 m = s.transform().localToWorld();
  // The sprite is a square of one unit, moved so that the pivot lies on the object's origin: a
  // pivot of (0.5, 0.5) gives corners from -0.5 to 0.5. Its size comes from the transform.
  const Vec2 o = -s.pivot;
  auto at = [&](float x, float y) { return Vec3(m * Vec4(o.x + x, o.y + y, 0.f, 1.f)); };
  pushQuad({at(0.f, 0.f), at(1.f, 0.f), at(1.f, 1.f), at(0.f, 1.f)}, Rect{Vec2(0.f), Vec2(1.f)}, c,
           Color(0.f), Vec4(kModeImage, 0.f, 1.f, 0.f), imageTexture(s.image));
}

void GlRenderer::addParticles(const ParticleEffect& fx, double now) {
  // particles_ is scratch space that each effect overwrites, so its samples must become quads
  // before the next effect is sampled.
  const std::size_t n = ParticleSampler::sample(fx, now, particles_);
  if (n == 0) return;
  int mode = kModeDisc;
  if (fx.style == ParticleStyle::Stars) mode = kModeStar;
  if (fx.style == ParticleStyle::Money) mode = kModeNote;
  const Vec4 params(static_cast<float>(mode), 0.f, 1.f, 0.f);
  for (std::size_t i = 0; i < n; ++i) {
    const ParticleSample& p = particles_[i];
    // r and u are the camera's right and up axes turned by the spin and scaled to half the size.
    // With spin 0 and size 2 the corners lie 1 unit from the centre along each axis.
    const float h = p.size * 0.5f;
    const float cs = std::cos(p.spin) * h, sn = std::sin(p.spin) * h;
    const Vec3 r = camRight_ * cs + camUp_ * sn;
    const Vec3 u = -camRight_ * sn + camUp_ * cs;
    pushQuad({p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u},
             Rect{Vec2(0.f), Vec2(1.f)}, p.color, Color(0.f), params, whiteTex_);
  }
}

// Returns the texture of an image and uploads it on first use. An image without enough pixels,
// four bytes each (16 for 2 by 2), shows as the white texture; this is not remembered, so the
// image is tried again the next time it is drawn.
GLuint GlRenderer::imageTexture(const SpriteImage* image) {
  if (!image) return whiteTex_;
  for (auto& [img, tex] : images_)
    if (img == image) return tex;
  const ImagePixels& px = image->pixels();
  if (px.width <= 0 || px.height <= 0 ||
      px.rgba.size() < static_cast<std::size_t>(px.width) * static_cast<std::size_t>(px.height) * 4)
    return whiteTex_;
  GLuint tex = 0;
  gl_.GenTextures(1, &tex);
  gl_.BindTexture(kTexture2D, tex);
  gl_.PixelStorei(kUnpackAlignment, 1);
  gl_.TexImage2D(kTexture2D, 0, static_cast<GLint>(kRgba8), px.width, px.height, 0, kRgba,
                 kUnsignedByte, px.rgba.data());
  gl_.GenerateMipmap(kTexture2D);
  gl_.TexParameteri(kTexture2D, kTextureMinFilter, static_cast<GLint>(kLinearMipmapLinear));
  gl_.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(kLinear));
  gl_.TexParameteri(kTexture2D, kTextureWrapS, static_cast<GLint>(kClampToEdge));
  gl_.TexParameteri(kTexture2D, kTextureWrapT, static_cast<GLint>(kClampToEdge));
  images_.emplace_back(image, tex);
  return tex;
}

// Lays out a label line by line in world units along the camera's axes. Only position and scale of
// the object count; its rotation has no effect on the text.
void GlRenderer::addWorldText(const WorldTextLabel& label) {
  if (!font_ || label.text.empty() || label.color.a <= 0.002f) return;
  const Mat4 m = label.transform().localToWorld();
  const float size = label.size * glm::length(Vec3(m[0]));
  // Written as a negation so that a size that is not a number is turned away too.
  if (!(size > 1e-4f)) return;
  const Vec3 origin(m[3]);
  // Standing text faces the camera; it is set like UI text in a rectangle of no size at its
  // object's position, aligned as the label says.
  const std::string_view text = label.text;
  int lines = 1;
  for (char ch : text) lines += ch == '\n' ? 1 : 0;
  const float lineH = font_->lineHeight(size), ascent = font_->ascent(size);
  const float block = ascent + font_->descent(size) + static_cast<float>(lines - 1) * lineH;
  const int a = static_cast<int>(label.alignment);
  // The alignment counts row by row in a grid of three by three: 5 is row 1, column 2, which is
  // centred vertically and ends at the origin on the right. Row 0 hangs the block below the origin
  // and row 2 stands it above.
  const int vertical = a / 3, horizontal = a % 3;
  float top = vertical == 0 ? 0.f : (vertical == 1 ? block * 0.5f : block);
  const Vec4 params(kModeGlyph, clamp01(label.outlineWidth), 1.f, 0.f);
  std::size_t start = 0;
  for (int line = 0; line < lines; ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    // After the last line this lies past the end of the text, but the line count ends the loop
    // before it is used.
    start = end + 1;
    const float width = font_->measure(part, size);
    const float x = horizontal == 0 ? 0.f : (horizontal == 1 ? -width * 0.5f : -width);
    const Vec2 pen(x, top - ascent - static_cast<float>(line) * lineH);
    // layout() appends, so the glyphs of the line before must go first.
    glyphs_.clear();
    font_->layout(part, size, glyphs_);
    for (const GlyphQuad& g : glyphs_) {
      auto at = [&](float gx, float gy) {
        return origin + camRight_ * (pen.x + gx) + camUp_ * (pen.y + gy);
      };
      pushQuad({at(g.pos.min.x, g.pos.min.y), at(g.pos.max.x, g.pos.min.y),
                at(g.pos.max.x, g.pos.max.y), at(g.pos.min.x, g.pos.max.y)},
               g.uv, label.color, label.outlineColor, params, fontTex_);
    }
  }
}

// Turns the UI list into quads in the order given. Depth testing is off when they are drawn, so
// later ones cover earlier ones.
void GlRenderer::addUi(Scene& scene) {
  ui_.build(scene, font_.get());
  for (const UiQuad& q : ui_.quads()) {
    // A glyph with a transparent fill is still drawn if its outline can be seen.
    if (q.color.a <= 0.002f && (q.source != UiQuad::Source::Glyph || q.outline.a <= 0.002f))
      continue;
    const Vec3 a(q.rect.min, 0.f), b(q.rect.max.x, q.rect.min.y, 0.f), c(q.rect.max, 0.f),
        d(q.rect.min.x, q.rect.max.y, 0.f);
    switch (q.source) {
      case UiQuad::Source::Solid:
        pushQuad({a, b, c, d}, q.uv, q.color, Color(0.f), Vec4(kModeImage, 0.f, 0.f, 0.f),
                 whiteTex_);
        break;
      case UiQuad::Source::Image:
        pushQuad({a, b, c, d}, q.uv, q.color, Color(0.f), Vec4(kModeImage, 0.f, 0.f, 0.f),
                 imageTexture(q.image));
        break;
      case UiQuad::Source::Glyph:
        if (fontTex_)
          pushQuad({a, b, c, d}, q.uv, q.color, q.outline,
                   Vec4(kModeGlyph, q.outlineWidth, 0.f, 0.f), fontTex_);
        break;
    }
  }
}

// Draws the batches from fromBatch up to but not including toBatch. The quads must already be in
// quadVbo_.
void GlRenderer::drawQuads(std::size_t fromBatch, std::size_t toBatch, const Mat4& viewProj,
                           bool world) {
  if (fromBatch >= toBatch) return;
  gl_.BindVertexArray(quadVao_);
  gl_.ActiveTexture(kTexture0);
  // No kind equals -1, so the first batch sets its program and uniforms; after that this happens
  // only where the kind changes.
  int current = -1;
  for (std::size_t b = fromBatch; b < toBatch; ++b) {
    const QuadBatch& qb = batches_[b];
    if (qb.kind != current) {
      current = qb.kind;
      const Program& p = quad_[static_cast<std::size_t>(qb.kind)];
      setFrameUniforms(p, viewProj);
      // The third value is the fog switch, so the UI stays clear of the fog of the world.
      if (!world) gl_.Uniform3f(p.fog, 0.f, 1.f, 0.f);
    }
    gl_.BindTexture(kTexture2D, qb.texture);
    // The offset is in bytes: a batch starting at quad 10 begins at index 60, which is byte 240.
    gl_.DrawElements(kTriangles, static_cast<GLsizei>(qb.count * 6), kUnsignedInt,
                     offsetPtr(qb.first * 6 * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += 2 * static_cast<int>(qb.count);
  }
}

// Copies the last frame drawn, at the size it had. It must be called before the buffers are
// swapped, since the contents of the back buffer are undefined afterwards. Returns false if no
// frame has been drawn yet.
bool GlRenderer::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  if (!ready_ || !drawn_) return false;
  width = static_cast<int>(screen_.x);
  height = static_cast<int>(screen_.y);
  if (width <= 0 || height <= 0) return false;
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  rgba.resize(rowBytes * static_cast<std::size_t>(height));
  gl_.BindFramebuffer(kFramebuffer, 0);
  gl_.PixelStorei(kPackAlignment, 1);
  gl_.ReadPixels(0, 0, width, height, kRgba, kUnsignedByte, rgba.data());
  // GL rows start at the bottom; the caller wants the top row first, opaque.
  std::vector<std::uint8_t> row(rowBytes);
  // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and the middle
  // one stays.
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = &rgba[static_cast<std::size_t>(y) * rowBytes];
    std::uint8_t* b = &rgba[static_cast<std::size_t>(height - 1 - y) * rowBytes];
    std::memcpy(row.data(), a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, row.data(), rowBytes);
  }
  // Blending changes the stored alpha as well: 0.5 drawn over 1 leaves 0.5 * 0.5 + 1 * 0.5 = 0.75.
  // Without this the picture would have see-through spots.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace

// Creates a renderer ready to draw, or returns the error of init(). On failure the half-made
// renderer is destroyed on return and its destructor frees the GL objects made so far, so the
// context must still be current.
Result<std::unique_ptr<Renderer>> makeGlRenderer(GlProcLoader loader, bool es,
                                                 const std::string& fontPath) {
  auto r = std::make_unique<GlRenderer>(es);
  if (auto ok = r->init(loader, fontPath); !ok) return ok.error();
  return std::unique_ptr<Renderer>(std::move(r));
}

}  // namespace eng
