/*
 * Draws a scene through GL. A frame runs through renderPhase(): the RenderList gathers what is to
 * be shown, upload() sends its changed bytes, then solid geometry, shadows and world quads are
 * drawn under the camera and the UI last. init() loads the entry points and the font before
 * createGpu() makes the GL objects, and frames are skipped until ready_ is set. A lost context
 * goes through contextLost(), which drops the names, and contextRestored(), which builds them
 * again from the data kept on the CPU. The calls need the GL context to be current.
 */
#include "engine/render/GlRenderer.h"

#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderList.h"
#include "engine/render/SpriteImage.h"
#include "engine/render/detail/BufferMirror.h"
#include "engine/render/detail/GlApi.h"
#include "engine/render/detail/GlShaders.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

using namespace gl;

// Light of the world, in linear light: a warm sun from above-left (of a camera looking along
// +Z) and a cool sky over a warm ground. An upward face of a colour shows about that colour.
const Vec3 kSunDir = glm::normalize(Vec3(-0.55f, 1.f, -0.35f));
// The sun, sky and ground colours and the shadow colour reach the shaders as uniforms, so a change
// here needs no shader edit.
const Vec3 kSunColor(0.62f, 0.56f, 0.47f);
const Vec3 kSky(0.50f, 0.55f, 0.62f);
const Vec3 kGround(0.30f, 0.27f, 0.24f);
const Vec3 kShadowColor(0.08f, 0.09f, 0.13f);

// The limits are taken from RenderList so that the GPU buffers, allocated once at these sizes,
// have room for whatever a full list holds.
constexpr std::size_t kMaxInstances = RenderList::kMaxInstances;
constexpr std::size_t kMaxShadows = RenderList::kMaxShadows;
constexpr std::size_t kMaxQuads = RenderList::kMaxQuads;

// A corner of a shape's mesh with its face's normal (every corner belongs to one triangle,
// so the normal is per face: flat shading).
struct MeshVertex {
  Vec3 pos;
  Vec3 normal;
};
// Two packed Vec3 of 12 bytes each: drawInstances() reads the position at offset 0 and the normal
// at offset 12, so padding between them would break the attribute pointers.
static_assert(sizeof(MeshVertex) == 24);

// The normal points to the side from which a, b, c run counter-clockwise: (0,0,0), (0,0,1),
// (1,0,0) gives (0,1,0). A triangle without area has no direction of its own and gets straight up,
// which avoids a division by zero.
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) {
  const Vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  return len > 0.f ? n / len : Vec3(0.f, 1.f, 0.f);
}

// A driver's log as one line: its line breaks become "; ", trailing blanks go.
std::string oneLine(const char* log) {
  std::string s;
  for (const char* c = log; *c; ++c) {
    // A break adds "; " unless the text is empty or already ends in a blank, so "\r\n" counts
    // once: "a\r\nb\n" becomes "a; b; " and, after the trim, "a; b".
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

// The programs, by what they draw.
enum ProgramIndex : std::size_t { kLit, kShadow, kQuadImage, kQuadGlyph, kQuadParticle, kPrograms };

/// The GL backend: owns the GPU's copy of what the render list says and draws it. Buffers are
/// made once at their full size; a frame sends only the ranges that changed (BufferMirror) and
/// a static batch is sent when it is built.
class GlRenderer final : public Renderer {
 public:
  // The mirrors are sized in bytes for full lists, with four vertices per quad. createGpu()
  // allocates the GPU buffers from the same capacities, so the two sizes cannot drift apart.
  explicit GlRenderer(bool es)
      : es_(es),
        instanceMirror_(kMaxInstances * sizeof(RenderInstance)),
        shadowMirror_(kMaxShadows * sizeof(RenderShadow)),
        worldQuadMirror_(kMaxQuads * 4 * sizeof(QuadVertex)),
        uiQuadMirror_(RenderList::kMaxUiQuads * 4 * sizeof(QuadVertex)) {}
  // release() calls GL, so the context must still be current here unless contextLost() has been
  // called or the entry points did not load.
  ~GlRenderer() override { release(); }
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  Result<void> init(GlProcLoader loader, const std::string& fontPath);

  void renderPhase(Scene& scene) override;
  void onObjectDestroyed(GameObject& obj) override { list_.onObjectDestroyed(obj); }
  RenderStats stats() const override { return stats_; }
  bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
  void contextLost() override;
  bool contextRestored() override;

 private:
  struct Program {
    GLuint id = 0;
    GLuint vs = 0, fs = 0;
    // A location stays -1 for a uniform the linked program does not have. GL ignores writes to
    // location -1, which lets setFrameUniforms() serve programs that use different subsets.
    GLint viewProj = -1, eye = -1, sunDir = -1, sunColor = -1, sky = -1, ground = -1, fogColor = -1,
          fog = -1, tex = -1, shadowColor = -1, viewDir = -1;
  };
  // The GPU side of one static batch. A fresh one has version 0 and no vertices, so a batch is
  // sent once its own version differs from 0.
  struct BatchBuffer {
    GLuint vbo = 0, vao = 0;
    std::uint64_t version = 0;  // of the StaticBatch last sent
    GLsizei vertices = 0;
  };

  Result<void> createGpu();
  Result<void> buildPrograms();
  void forget();
  void release();
  void setFrameUniforms(const Program& p, const Mat4& viewProj);
  GLuint imageTexture(const SpriteImage* image);
  GLuint textureOf(const QuadTexture& t);
  void upload(detail::BufferMirror& mirror, GLuint vbo, const void* data, std::size_t bytes);
  void drawStatic();
  void drawInstances();
  void drawShadows();
  void drawQuads(bool ui, const Mat4& viewProj);

  bool es_;
  Api gl_;
  GlProcLoader loader_ = nullptr;
  bool loaded_ = false;  // every entry point found
  bool ready_ = false;   // everything made: frames can be drawn
  bool lost_ = false;    // the context is gone: nothing is drawn until it is restored
  // Null when init() got an empty font path. It outlives a lost context, so the atlas texture can
  // be made again without reading the file.
  std::unique_ptr<Font> font_;
  RenderList list_;

  std::array<Program, kPrograms> programs_{};
  std::array<GLuint, kShapeCount> shapeVbo_{};
  std::array<GLsizei, kShapeCount> shapeVerts_{};
  GLuint instanceVao_ = 0, instanceVbo_ = 0;
  GLuint shadowVao_ = 0, shadowQuadVbo_ = 0, shadowVbo_ = 0;
  GLuint worldQuadVao_ = 0, worldQuadVbo_ = 0, uiQuadVao_ = 0, uiQuadVbo_ = 0, quadIbo_ = 0;
  GLuint whiteTex_ = 0;
  GLuint fontTex_ = 0;
  // Textures by the address of their image. The images are not owned here, and the pixels are sent
  // the first time an image is drawn.
  std::vector<std::pair<const SpriteImage*, GLuint>> images_;
  // Runs parallel to the list's static batches: entry i holds the buffers of batch i.
  std::vector<BatchBuffer> batchBuffers_;
  detail::BufferMirror instanceMirror_, shadowMirror_, worldQuadMirror_, uiQuadMirror_;
  std::size_t uiFirstQuad_ = 0;  // quads of the frame before the UI's

  RenderStats stats_;
  // Size of the latest built frame in pixels, kept so that readPixels() knows how much to read
  // back.
  Vec2 drawnScreen_{0.f};
  // Set once a frame has been cleared in this context; forget() resets it, since a new context
  // holds no picture to read.
  bool drawn_ = false;
};

// Builds the programs in three passes: compile and link, ask for status, look up uniforms. On
// failure the first message found is returned and the program names stay in programs_, where
// release() or forget() deals with them.
Result<void> GlRenderer::buildPrograms() {
  // The shader bodies carry no version line of their own: it must come first in the source, so it
  // is passed as a separate string ahead of the body.
  const char* header = es_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                           : "#version 330 core\n";
  const std::array<std::pair<const char*, const char*>, kPrograms> sources = {{
      {kLitVertex, kLitFragment},
      {kShadowVertex, kShadowFragment},
      {kQuadVertex, kQuadImageFragment},
      {kQuadVertex, kQuadGlyphFragment},
      {kQuadVertex, kQuadParticleFragment},
  }};
  // Fixed locations let one vertex array serve different programs. They take effect at link time,
  // so they are bound before LinkProgram; GL accepts names a program does not use.
  const std::pair<GLuint, const char*> attribs[] = {
      {kAttrPos, "aPos"},      {kAttrColor, "aColor"},     {kAttrM0, "aM0"},
      {kAttrM0 + 1, "aM1"},    {kAttrM0 + 2, "aM2"},       {kAttrM0 + 3, "aM3"},
      {kAttrUv, "aUv"},        {kAttrOutline, "aOutline"}, {kAttrParams, "aParams"},
      {kAttrNormal, "aNormal"}};
  // Every shader is compiled (each source once: the quads' programs share their vertex shader)
  // and every program linked before any status is asked for: a driver that builds in the
  // background is not made to wait program by program.
  std::array<std::pair<const char*, GLuint>, 2 * kPrograms> made{};
  std::size_t madeCount = 0;
  // Sources are told apart by pointer, not by text. The five programs ask for ten shaders, of
  // which kQuadVertex is asked for three times, so eight are compiled.
  auto shader = [&](GLenum kind, const char* body) {
    for (std::size_t k = 0; k < madeCount; ++k)
      if (made[k].first == body) return made[k].second;
    const char* parts[2] = {header, body};
    const GLuint sh = gl_.CreateShader(kind);
    gl_.ShaderSource(sh, 2, parts, nullptr);
    gl_.CompileShader(sh);
    made[madeCount++] = {body, sh};
    return sh;
  };
  for (std::size_t i = 0; i < kPrograms; ++i) {
    Program& p = programs_[i];
    p.vs = shader(kVertexShader, sources[i].first);
    p.fs = shader(kFragmentShader, sources[i].second);
    p.id = gl_.CreateProgram();
    gl_.AttachShader(p.id, p.vs);
    gl_.AttachShader(p.id, p.fs);
    for (auto& [loc, name] : attribs) gl_.BindAttribLocation(p.id, loc, name);
    gl_.LinkProgram(p.id);
  }
  std::string failure;
  for (Program& p : programs_) {
    GLint ok = 0;
    gl_.GetProgramiv(p.id, kLinkStatus, &ok);
    if (!ok && failure.empty()) {
      char log[1024] = {};
      // A shader that did not compile also makes the link fail, so the shaders are asked first:
      // their log names the cause, while the program's log is used when both compiled.
      for (GLuint sh : {p.vs, p.fs}) {
        GLint compiled = 0;
        gl_.GetShaderiv(sh, kCompileStatus, &compiled);
        if (!compiled) {
          gl_.GetShaderInfoLog(sh, sizeof log, nullptr, log);
          failure = std::string("renderer: a shader does not compile: ") + oneLine(log);
          break;
        }
      }
      if (failure.empty()) {
        gl_.GetProgramInfoLog(p.id, sizeof log, nullptr, log);
        failure = std::string("renderer: a shader program does not link: ") + oneLine(log);
      }
    }
    // The names are cleared because the shaders are deleted below, and a shared one may stand in
    // several programs.
    p.vs = p.fs = 0;
  }
  // Linked programs keep what they need; each shader is given back once.
  for (std::size_t k = 0; k < madeCount; ++k) gl_.DeleteShader(made[k].second);
  if (!failure.empty()) return Error{failure};
  for (Program& p : programs_) {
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
  }
  return {};
}

// The order matters: loaded_ is set as soon as the entry points are there, so that after a later
// failure release() can free what was made. ready_ comes last and opens the way for renderPhase().
Result<void> GlRenderer::init(GlProcLoader loader, const std::string& fontPath) {
  loader_ = loader;
  if (const char* missing = gl_.load(loader))
    return Error{std::string("renderer: the GL context lacks ") + missing};
  loaded_ = true;
  if (!fontPath.empty()) {
    auto f = Font::load(fontPath);
    if (!f) return f.error();
    font_ = std::move(*f);
  }
  images_.reserve(64);
  batchBuffers_.reserve(64);
  if (auto ok = createGpu(); !ok) return ok;
  ready_ = true;
  return {};
}

// Everything of the GPU's, made in the current context from what the renderer keeps.
Result<void> GlRenderer::createGpu() {
  // Programs come first, so a shader error ends the work before a buffer or texture is made.
  if (auto ok = buildPrograms(); !ok) return ok;

  // One buffer of corners and face normals per shape.
  std::vector<MeshVertex> corners;
  for (int i = 0; i < kShapeCount; ++i) {
    const auto& mesh = primitiveMesh(static_cast<Shape>(i));
    const auto si = static_cast<std::size_t>(i);
    corners.clear();
    // The mesh is a plain list of triangles, three points at a time. The three corners get the
    // same normal, so points are not shared between faces; one or two points left over at the end
    // would be ignored.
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
  // The streamed buffers, at their full size once: frames only write into them.
  gl_.GenVertexArrays(1, &instanceVao_);
  // The instance vertex array gets no attribute pointers here: drawInstances() sets them for each
  // shape, because the offsets depend on where that shape's instances start.
  gl_.GenBuffers(1, &instanceVbo_);
  gl_.BindBuffer(kArrayBuffer, instanceVbo_);
  gl_.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(instanceMirror_.capacity()), nullptr,
                 kDynamicDraw);
  // The storage was just allocated without data, so the mirror must not take bytes sent to an
  // earlier buffer as still being there.
  instanceMirror_.invalidate();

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
  gl_.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(shadowMirror_.capacity()), nullptr,
                 kDynamicDraw);
  shadowMirror_.invalidate();
  gl_.EnableVertexAttribArray(kAttrM0);
  // A shadow is read as two groups of four floats, at bytes 0 and 16 of RenderShadow. The divisor
  // of 1 moves them on once per instance, while the corner position moves on per vertex.
  gl_.VertexAttribPointer(kAttrM0, 4, kFloat, 0, sizeof(RenderShadow), nullptr);
  gl_.VertexAttribDivisor(kAttrM0, 1);
  gl_.EnableVertexAttribArray(kAttrColor);
  gl_.VertexAttribPointer(kAttrColor, 4, kFloat, 0, sizeof(RenderShadow), offsetPtr(16));
  gl_.VertexAttribDivisor(kAttrColor, 1);

  // Quads: a fixed index buffer of two triangles per quad; the world's and the UI's vertices
  // in buffers of their own, so that moving particles do not shift the UI's.
  {
    std::vector<std::uint32_t> idx(kMaxQuads * 6);
    for (std::uint32_t q = 0; q < kMaxQuads; ++q) {
      // Quad q owns vertices 4q to 4q+3, given in order around its outline. Quad 2 starts at
      // vertex 8 and yields the triangles 8, 9, 10 and 8, 10, 11.
      const std::uint32_t b = q * 4;
      const std::uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::memcpy(&idx[q * 6], tri, sizeof tri);
    }
    gl_.GenBuffers(1, &quadIbo_);
    gl_.BindBuffer(kElementArrayBuffer, quadIbo_);
    gl_.BufferData(kElementArrayBuffer, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                   kStaticDraw);
  }
  const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
  // The tuples hold pointers to the members, so that the names GL makes in the loop land in the
  // renderer's own fields.
  for (auto [vao, vbo, mirror] : {std::tuple{&worldQuadVao_, &worldQuadVbo_, &worldQuadMirror_},
                                  std::tuple{&uiQuadVao_, &uiQuadVbo_, &uiQuadMirror_}}) {
    gl_.GenVertexArrays(1, vao);
    gl_.BindVertexArray(*vao);
    gl_.GenBuffers(1, vbo);
    gl_.BindBuffer(kArrayBuffer, *vbo);
    gl_.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(mirror->capacity()), nullptr,
                   kDynamicDraw);
    mirror->invalidate();
    // The index buffer binding is part of a vertex array's state, so it has to be made again while
    // each of the two arrays is bound.
    gl_.BindBuffer(kElementArrayBuffer, quadIbo_);
    gl_.EnableVertexAttribArray(kAttrPos);
    // These offsets mirror the layout of QuadVertex: three floats of position, two of uv, then
    // colour, outline and params of four floats each, at bytes 0, 12, 20, 36 and 52. A change to
    // that struct must be followed here.
    gl_.VertexAttribPointer(kAttrPos, 3, kFloat, 0, stride, offsetPtr(0));
    gl_.EnableVertexAttribArray(kAttrUv);
    gl_.VertexAttribPointer(kAttrUv, 2, kFloat, 0, stride, offsetPtr(12));
    gl_.EnableVertexAttribArray(kAttrColor);
    gl_.VertexAttribPointer(kAttrColor, 4, kFloat, 0, stride, offsetPtr(20));
    gl_.EnableVertexAttribArray(kAttrOutline);
    gl_.VertexAttribPointer(kAttrOutline, 4, kFloat, 0, stride, offsetPtr(36));
    gl_.EnableVertexAttribArray(kAttrParams);
    gl_.VertexAttribPointer(kAttrParams, 4, kFloat, 0, stride, offsetPtr(52));
  }
  gl_.BindVertexArray(0);

  // A white texel: the texture of untextured quads.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  gl_.GenTextures(1, &whiteTex_);
  gl_.BindTexture(kTexture2D, whiteTex_);
  gl_.TexImage2D(kTexture2D, 0, static_cast<GLint>(kRgba8), 1, 1, 0, kRgba, kUnsignedByte, white);
  // GL's default minifying filter expects mipmaps, and a texture without them would count as
  // incomplete. Plain linear filtering avoids that for the single texel and for the font atlas
  // below.
  gl_.TexParameteri(kTexture2D, kTextureMinFilter, static_cast<GLint>(kLinear));
  gl_.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(kLinear));

  if (font_) {
    gl_.GenTextures(1, &fontTex_);
    gl_.BindTexture(kTexture2D, fontTex_);
    // Atlas rows are one byte per pixel, and GL by default assumes that rows start at multiples of
    // four bytes. An alignment of 1 keeps the rows straight whatever the atlas width.
    gl_.PixelStorei(kUnpackAlignment, 1);
    const int n = font_->atlasSize();
    gl_.TexImage2D(kTexture2D, 0, static_cast<GLint>(kR8), n, n, 0, kRed, kUnsignedByte,
                   font_->atlas().data());
    gl_.TexParameteri(kTexture2D, kTextureMinFilter, static_cast<GLint>(kLinear));
    gl_.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(kLinear));
    gl_.TexParameteri(kTexture2D, kTextureWrapS, static_cast<GLint>(kClampToEdge));
    gl_.TexParameteri(kTexture2D, kTextureWrapT, static_cast<GLint>(kClampToEdge));
  }
  // Static batches and images are sent again as they are drawn.
  batchBuffers_.clear();
  images_.clear();
  return {};
}

// Every name made is dropped without a call to GL (the context that made them is gone).
void GlRenderer::forget() {
  programs_ = {};
  shapeVbo_ = {};
  instanceVao_ = instanceVbo_ = 0;
  shadowVao_ = shadowQuadVbo_ = shadowVbo_ = 0;
  worldQuadVao_ = worldQuadVbo_ = uiQuadVao_ = uiQuadVbo_ = quadIbo_ = 0;
  whiteTex_ = fontTex_ = 0;
  images_.clear();
  batchBuffers_.clear();
  // The buffers these mirrors describe went with the context, so what they remember as sent no
  // longer holds.
  for (auto* m : {&instanceMirror_, &shadowMirror_, &worldQuadMirror_, &uiQuadMirror_})
    m->invalidate();
  drawn_ = false;
}

// Frees the GL objects once: clearing loaded_ turns a second call into a no-op. After a lost
// context nothing is deleted, because the names belonged to that context.
void GlRenderer::release() {
  // Also after a failed init: names never made are 0, which GL ignores.
  if (!loaded_ || lost_) return;
  loaded_ = false;
  for (auto& b : batchBuffers_) {
    gl_.DeleteBuffers(1, &b.vbo);
    gl_.DeleteVertexArrays(1, &b.vao);
  }
  gl_.DeleteBuffers(kShapeCount, shapeVbo_.data());
  const GLuint buffers[] = {instanceVbo_,  shadowQuadVbo_, shadowVbo_,
                            worldQuadVbo_, uiQuadVbo_,     quadIbo_};
  gl_.DeleteBuffers(6, buffers);
  const GLuint vaos[] = {instanceVao_, shadowVao_, worldQuadVao_, uiQuadVao_};
  gl_.DeleteVertexArrays(4, vaos);
  gl_.DeleteTextures(1, &whiteTex_);
  if (fontTex_) gl_.DeleteTextures(1, &fontTex_);
  for (auto& [img, tex] : images_) gl_.DeleteTextures(1, &tex);
  for (const Program& p : programs_) gl_.DeleteProgram(p.id);
  ready_ = false;
}

// Makes no GL call. From here on renderPhase() and readPixels() return early until
// contextRestored() succeeds.
void GlRenderer::contextLost() {
  lost_ = true;
  ready_ = false;
  forget();
}

bool GlRenderer::contextRestored() {
  // Without a successful first load in init() there is nothing to restore.
  if (!loaded_) return false;
  // Entry points may differ from one context to the next.
  if (gl_.load(loader_)) return false;
  // Also clears names left by an earlier attempt that stopped halfway, so createGpu() starts from
  // zeros.
  forget();
  lost_ = false;
  if (!createGpu()) {
    // Half made: the names made are dropped with the context that comes next.
    lost_ = true;
    return false;
  }
  ready_ = true;
  return true;
}

// Leaves p as the program in use, which the draw calls that follow rely on. The matrix is a
// parameter rather than taken from the view because the UI draws with its own projection.
void GlRenderer::setFrameUniforms(const Program& p, const Mat4& viewProj) {
  const RenderView& v = list_.view();
  gl_.UseProgram(p.id);
  gl_.UniformMatrix4fv(p.viewProj, 1, 0, &viewProj[0][0]);
  gl_.Uniform3f(p.eye, v.eye.x, v.eye.y, v.eye.z);
  gl_.Uniform3f(p.sunDir, kSunDir.x, kSunDir.y, kSunDir.z);
  gl_.Uniform3f(p.sunColor, kSunColor.x, kSunColor.y, kSunColor.z);
  gl_.Uniform3f(p.sky, kSky.x, kSky.y, kSky.z);
  gl_.Uniform3f(p.ground, kGround.x, kGround.y, kGround.z);
  gl_.Uniform3f(p.fogColor, v.background.r, v.background.g, v.background.b);
  gl_.Uniform3f(p.fog, v.fog.x, v.fog.y, v.fog.z);
  gl_.Uniform3f(p.shadowColor, kShadowColor.x, kShadowColor.y, kShadowColor.z);
  gl_.Uniform3f(p.viewDir, v.forward.x, v.forward.y, v.forward.z);
  // The sampler takes a texture unit number, not a texture name: unit 0, which drawQuads() makes
  // active before binding.
  gl_.Uniform1i(p.tex, 0);
}

// Sends the parts of data that the mirror reports as changed, each to the same byte offset in vbo
// as it has in data. The size must stay within the mirror's capacity, which is also the size of
// the GPU buffer. Nothing is bound or sent for an empty list.
void GlRenderer::upload(detail::BufferMirror& mirror, GLuint vbo, const void* data,
                        std::size_t bytes) {
  if (bytes == 0) return;
  gl_.BindBuffer(kArrayBuffer, vbo);
  stats_.bytesUploaded += mirror.update(data, bytes, [&](std::size_t at, std::size_t n) {
    gl_.BufferSubData(kArrayBuffer, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(n),
                      static_cast<const std::uint8_t*>(data) + at);
  });
}

// --- the frame -------------------------------------------------------------------------------

void GlRenderer::renderPhase(Scene& scene) {
  // Reset before the early return, so a skipped frame reports zeros rather than the numbers of the
  // last one drawn.
  stats_ = {};
  if (!ready_ || lost_) return;
  list_.build(scene, font_.get());
  const RenderView& view = list_.view();
  drawnScreen_ = view.screen;
  const int w = static_cast<int>(view.screen.x), h = static_cast<int>(view.screen.y);
  // A window without area, such as a minimised one, has nothing to draw into.
  if (w <= 0 || h <= 0) return;

  const Color bg = view.background;
  gl_.BindFramebuffer(kFramebuffer, 0);
  gl_.Viewport(0, 0, w, h);
  // Clearing obeys the depth mask, so depth writes must be on or the old depth values would
  // survive into this frame.
  gl_.DepthMask(1);
  gl_.ClearColor(bg.r, bg.g, bg.b, 1.f);
  gl_.Clear(kColorBufferBit | kDepthBufferBit);
  drawn_ = true;

  // The quads of the world and of the UI, each into its own buffer.
  const auto quads = list_.quadVertices();
  const auto batches = list_.quadBatches();
  // Finds where the UI's quads start; without a UI batch the split lies at the end and the UI part
  // is empty. This relies on world quads coming before UI quads. With 10 quads and a first UI
  // batch at 7, the world buffer gets 28 vertices and the UI buffer 12.
  uiFirstQuad_ = quads.size() / 4;
  for (const QuadBatch& b : batches)
    if (b.ui) {
      uiFirstQuad_ = b.first;
      break;
    }
  upload(worldQuadMirror_, worldQuadVbo_, quads.data(), uiFirstQuad_ * 4 * sizeof(QuadVertex));
  upload(uiQuadMirror_, uiQuadVbo_, quads.data() + uiFirstQuad_ * 4,
         (quads.size() - uiFirstQuad_ * 4) * sizeof(QuadVertex));

  // Without a camera the world is left out, and the UI is drawn over the cleared background.
  if (view.hasCamera) {
    gl_.Enable(kDepthTest);
    gl_.DepthFunc(kLequal);
    gl_.Disable(kBlend);
    // The camera mirrors the right-handed world (see Camera), so outside faces, wound
    // counter-clockwise in the world, are clockwise on screen.
    gl_.Enable(kCullFace);
    gl_.CullFace(kBack);
    gl_.FrontFace(kCw);
    // drawStatic() and drawInstances() choose no program themselves: both draw with the one set
    // here.
    setFrameUniforms(programs_[kLit], view.viewProj);
    drawStatic();
    drawInstances();

    // Shadows and world quads are flat and blended, so both sides are shown. They come after the
    // solid geometry and are tested against its depth, but write none, so that one transparent
    // quad does not cut out another behind it.
    gl_.Disable(kCullFace);
    gl_.Enable(kBlend);
    gl_.BlendFunc(kSrcAlpha, kOneMinusSrcAlpha);
    gl_.DepthMask(0);
    drawShadows();
    drawQuads(false, view.viewProj);
    gl_.DepthMask(1);
  }
  // The UI, over everything, in pixels with the origin at the bottom-left.
  gl_.Disable(kDepthTest);
  gl_.Disable(kCullFace);
  gl_.Enable(kBlend);
  gl_.BlendFunc(kSrcAlpha, kOneMinusSrcAlpha);
  drawQuads(true, view.uiProj);
  gl_.Disable(kBlend);
  gl_.BindVertexArray(0);
}

void GlRenderer::drawStatic() {
  const auto batches = list_.staticBatches();
  // The array grows but does not shrink here, so existing entries keep their buffers when there
  // are fewer batches.
  if (batchBuffers_.size() < batches.size()) batchBuffers_.resize(batches.size());
  for (std::size_t i = 0; i < batches.size(); ++i) {
    const StaticBatch& b = batches[i];
    // A batch that is not drawn this frame is not sent either; its upload waits until it is
    // needed.
    if (!b.drawn) continue;
    BatchBuffer& g = batchBuffers_[i];
    if (!g.vao) {
      gl_.GenBuffers(1, &g.vbo);
      gl_.GenVertexArrays(1, &g.vao);
      gl_.BindVertexArray(g.vao);
      gl_.BindBuffer(kArrayBuffer, g.vbo);
      gl_.EnableVertexAttribArray(kAttrPos);
      gl_.VertexAttribPointer(kAttrPos, 3, kFloat, 0, sizeof(StaticVertex), offsetPtr(0));
      gl_.EnableVertexAttribArray(kAttrNormal);
      gl_.VertexAttribPointer(kAttrNormal, 3, kFloat, 0, sizeof(StaticVertex), offsetPtr(12));
      gl_.EnableVertexAttribArray(kAttrColor);
      // Colours are four bytes, normalised by GL so that 255 arrives in the shader as 1.0.
      gl_.VertexAttribPointer(kAttrColor, 4, kUnsignedByte, 1, sizeof(StaticVertex), offsetPtr(24));
    }
    if (g.version != b.version) {
      // A level's scenery is sent once, when it is built (it first comes in view).
      const std::size_t bytes = b.vertices.size() * sizeof(StaticVertex);
      gl_.BindBuffer(kArrayBuffer, g.vbo);
      gl_.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(bytes), b.vertices.data(), kStaticDraw);
      ++stats_.bufferAllocations;
      stats_.bytesUploaded += bytes;
      g.version = b.version;
      g.vertices = static_cast<GLsizei>(b.vertices.size());
    }
    if (g.vertices == 0) continue;
    const Mat4& m = b.pose;
    gl_.BindVertexArray(g.vao);
    // The matrix attributes have no array enabled in this vertex array, so the shader reads the
    // constant values set here. One pose thus holds for the whole batch, and the same program
    // serves instanced shapes too. The values are not part of the vertex array, so they are set
    // before each draw.
    for (unsigned k = 0; k < 4; ++k)
      gl_.VertexAttrib4f(kAttrM0 + k, m[k].x, m[k].y, m[k].z, m[k].w);
    gl_.DrawArrays(kTriangles, 0, g.vertices);
    ++stats_.drawCalls;
    stats_.triangles += g.vertices / 3;
  }
}

// Draws the list's instances with one call per shape that has some. The instances of a shape lie
// in one run of the shared buffer, given by shapeRange().
void GlRenderer::drawInstances() {
  const auto instances = list_.instances();
  if (instances.empty()) return;
  gl_.BindVertexArray(instanceVao_);
  upload(instanceMirror_, instanceVbo_, instances.data(), instances.size_bytes());
  const auto stride = static_cast<GLsizei>(sizeof(RenderInstance));
  for (unsigned k = 0; k < 4; ++k) {
    gl_.EnableVertexAttribArray(kAttrM0 + k);
    gl_.VertexAttribDivisor(kAttrM0 + k, 1);
  }
  gl_.EnableVertexAttribArray(kAttrColor);
  gl_.VertexAttribDivisor(kAttrColor, 1);
  gl_.EnableVertexAttribArray(kAttrPos);
  gl_.EnableVertexAttribArray(kAttrNormal);
  for (std::size_t s = 0; s < kShapeCount; ++s) {
    const ShapeRange r = list_.shapeRange(static_cast<Shape>(s));
    if (r.count == 0) continue;
    // The draw call has no parameter for a first instance, so the attribute pointers are moved to
    // the start of the run instead. The matrix columns lie at bytes 0, 16, 32 and 48 of an
    // instance and the colour at 64.
    const std::size_t base = r.first * sizeof(RenderInstance);
    // VertexAttribPointer takes the buffer bound at the time of the call, so the instance buffer
    // has to be bound again after the previous shape's mesh.
    gl_.BindBuffer(kArrayBuffer, instanceVbo_);
    for (unsigned k = 0; k < 4; ++k)
      gl_.VertexAttribPointer(kAttrM0 + k, 4, kFloat, 0, stride, offsetPtr(base + k * 16));
    gl_.VertexAttribPointer(kAttrColor, 4, kFloat, 0, stride, offsetPtr(base + 64));
    gl_.BindBuffer(kArrayBuffer, shapeVbo_[s]);
    gl_.VertexAttribPointer(kAttrPos, 3, kFloat, 0, sizeof(MeshVertex), offsetPtr(0));
    gl_.VertexAttribPointer(kAttrNormal, 3, kFloat, 0, sizeof(MeshVertex), offsetPtr(12));
    gl_.DrawArraysInstanced(kTriangles, 0, shapeVerts_[s], static_cast<GLsizei>(r.count));
    ++stats_.drawCalls;
    // A shape of 36 vertices drawn 10 times counts as 12 * 10 = 120 triangles.
    stats_.triangles += shapeVerts_[s] / 3 * static_cast<int>(r.count);
  }
}

// Draws the shadows in a single instanced call. It switches to its own program and sets the two
// uniforms needed here itself, so it does not depend on setFrameUniforms().
void GlRenderer::drawShadows() {
  const auto shadows = list_.shadows();
  if (shadows.empty()) return;
  const Program& p = programs_[kShadow];
  gl_.UseProgram(p.id);
  gl_.UniformMatrix4fv(p.viewProj, 1, 0, &list_.view().viewProj[0][0]);
  gl_.Uniform3f(p.shadowColor, kShadowColor.x, kShadowColor.y, kShadowColor.z);
  gl_.BindVertexArray(shadowVao_);
  upload(shadowMirror_, shadowVbo_, shadows.data(), shadows.size_bytes());
  gl_.DrawArraysInstanced(kTriangles, 0, 6, static_cast<GLsizei>(shadows.size()));
  ++stats_.drawCalls;
  stats_.triangles += 2 * static_cast<int>(shadows.size());
}

// Returns the texture of an image, making it on first use. No image, or one whose pixel data is
// too short for its size, gives the white texture; a 2 by 2 image needs 16 bytes. That fallback is
// not remembered, so the image is looked at again next time.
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
  stats_.bytesUploaded += px.rgba.size();
  // The minifying filter set below reads mipmaps, so they are generated from the pixels just sent.
  gl_.GenerateMipmap(kTexture2D);
  gl_.TexParameteri(kTexture2D, kTextureMinFilter, static_cast<GLint>(kLinearMipmapLinear));
  gl_.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(kLinear));
  gl_.TexParameteri(kTexture2D, kTextureWrapS, static_cast<GLint>(kClampToEdge));
  gl_.TexParameteri(kTexture2D, kTextureWrapT, static_cast<GLint>(kClampToEdge));
  images_.emplace_back(image, tex);
  return tex;
}

GLuint GlRenderer::textureOf(const QuadTexture& t) {
  switch (t.kind) {
    case QuadTexture::Kind::White:
      return whiteTex_;
    case QuadTexture::Kind::Image:
      return imageTexture(t.image);
    case QuadTexture::Kind::Font:
      return fontTex_;
  }
  // Reached for a kind outside the enumerators; the quad then shows its plain colour source, the
  // white texel.
  return whiteTex_;
}

// Draws either the world's or the UI's batches, in list order, since blended quads depend on what
// lies beneath them. The vertices must have been uploaded and uiFirstQuad_ set by renderPhase()
// beforehand.
void GlRenderer::drawQuads(bool ui, const Mat4& viewProj) {
  bool any = false;
  int current = -1;
  for (const QuadBatch& qb : list_.quadBatches()) {
    if (qb.ui != ui) continue;
    if (!any) {
      gl_.BindVertexArray(ui ? uiQuadVao_ : worldQuadVao_);
      gl_.ActiveTexture(kTexture0);
      any = true;
    }
    const auto kind = static_cast<int>(qb.kind);
    // Programs and uniforms are set again only when the kind changes; starting at -1 makes the
    // first batch set them.
    if (kind != current) {
      current = kind;
      // The quad programs in ProgramIndex must stand in the order of the batch kinds: 0 picks
      // kQuadImage, 1 kQuadGlyph and 2 kQuadParticle.
      const Program& p = programs_[kQuadImage + static_cast<std::size_t>(kind)];
      setFrameUniforms(p, viewProj);
      // Replaces the view's fog for the UI. It has to follow setFrameUniforms(), which writes the
      // same uniform.
      if (ui) gl_.Uniform3f(p.fog, 0.f, 1.f, 0.f);
    }
    gl_.BindTexture(kTexture2D, textureOf(qb.texture));
    // Batches count quads over the whole list, while the UI's buffer starts at its own first quad.
    // With uiFirstQuad_ at 7, a UI batch at 10 is drawn from quad 3, whose indices start at byte 3
    // * 6 * 4 = 72.
    const std::size_t first = ui ? qb.first - uiFirstQuad_ : qb.first;
    gl_.DrawElements(kTriangles, static_cast<GLsizei>(qb.count * 6), kUnsignedInt,
                     offsetPtr(first * 6 * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += 2 * static_cast<int>(qb.count);
  }
}

// Reads back the last frame as RGBA bytes. It returns false when nothing has been drawn in this
// context or the frame had no area; in the latter case width and height have already been written.
bool GlRenderer::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  if (!ready_ || lost_ || !drawn_) return false;
  width = static_cast<int>(drawnScreen_.x);
  height = static_cast<int>(drawnScreen_.y);
  if (width <= 0 || height <= 0) return false;
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  rgba.resize(rowBytes * static_cast<std::size_t>(height));
  gl_.BindFramebuffer(kFramebuffer, 0);
  gl_.PixelStorei(kPackAlignment, 1);
  gl_.ReadPixels(0, 0, width, height, kRgba, kUnsignedByte, rgba.data());
  // GL rows start at the bottom; the caller wants the top row first, opaque.
  std::vector<std::uint8_t> row(rowBytes);
  // Swaps rows from the outside in through a spare row. With 5 rows, 0 and 4 then 1 and 3 change
  // places, and the middle one stays.
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = &rgba[static_cast<std::size_t>(y) * rowBytes];
    std::uint8_t* b = &rgba[static_cast<std::size_t>(height - 1 - y) * rowBytes];
    std::memcpy(row.data(), a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, row.data(), rowBytes);
  }
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace

// The only way in from outside, as the class is local to this source. When init() fails, the
// renderer is destroyed on return and its destructor frees what had been made, so the context must
// still be current.
Result<std::unique_ptr<Renderer>> makeGlRenderer(GlProcLoader loader, bool es,
                                                 const std::string& fontPath) {
  auto r = std::make_unique<GlRenderer>(es);
  if (auto ok = r->init(loader, fontPath); !ok) return ok.error();
  return std::unique_ptr<Renderer>(std::move(r));
}

}  // namespace eng
