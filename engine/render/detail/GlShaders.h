#pragma once
// The renderer's shaders, written once for GLSL 3.30 core and GLSL ES 3.00 (the version line
// and the precision line are put in front when they are compiled). Colours are authored in
// sRGB; the lit shader lights in linear light and writes sRGB back, with a gamma of 2 (square
// and square root: close to the sRGB curve and cheaper than pow); fog mixes in sRGB.

namespace eng::gl {

/// Attribute locations shared by every program (bound before linking).
enum Attrib : unsigned {
  kAttrPos = 0,
  kAttrColor = 1,
  kAttrM0 = 2,  // instance matrix columns: 2, 3, 4, 5
  kAttrUv = 6,
  kAttrOutline = 7,
  kAttrParams = 8,
  kAttrNormal = 9,
  kAttrCount = 10
};

/// Flat-shaded, lit, fogged geometry: per-vertex or per-instance colour, per-instance (or
/// constant) model matrix, one normal per face. Every corner belongs to one triangle, so the
/// light is worked out per corner (the same for the three) and only the fog per pixel.
inline constexpr const char* kLitVertex = R"(
in vec3 aPos;
in vec3 aNormal;
in vec4 aColor;
in vec4 aM0;
in vec4 aM1;
in vec4 aM2;
in vec4 aM3;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEye;
uniform vec3 uViewDir;
uniform vec3 uFog;
out float vFog;
out vec3 vLit;
void main() {
  vec4 w = mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0);
  // Normals go through the cofactor matrix (the inverse transpose up to scale), which keeps
  // them square to their faces under any scale; a mirroring matrix turns it round.
  vec3 c0 = aM0.xyz, c1 = aM1.xyz, c2 = aM2.xyz;
  vec3 n = cross(c1, c2) * aNormal.x + cross(c2, c0) * aNormal.y + cross(c0, c1) * aNormal.z;
  if (dot(c0, cross(c1, c2)) < 0.0) n = -n;
  float len = length(n);
  n = len > 0.0 ? n / len : vec3(0.0, 1.0, 0.0);
  vec3 base = aColor.rgb * aColor.rgb;
  float sun = max(dot(n, uSunDir), 0.0);
  vec3 hemi = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vLit = sqrt(clamp(base * (uSunColor * sun + hemi), 0.0, 1.0));
  // Fog by the distance along the view: that is linear across a triangle, so it may be
  // interpolated however large the triangle (a ground plane), leaving the pixel little to do.
  vFog = (dot(w.xyz - uEye, uViewDir) - uFog.x) / (uFog.y - uFog.x);
  gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kLitFragment = R"(
in float vFog;
in vec3 vLit;
uniform vec3 uFogColor;
uniform vec3 uFog;
out vec4 fragColor;
void main() {
  float f = clamp(vFog, 0.0, 1.0);
  fragColor = vec4(mix(vLit, uFogColor, f * f * uFog.z), 1.0);
}
)";

/// Soft dark blobs lying on the ground: a unit quad per instance (centre xyz, radius; alpha).
inline constexpr const char* kShadowVertex = R"(
in vec3 aPos;
in vec4 aM0;
in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vQuad;
out float vAlpha;
void main() {
  vQuad = aPos.xz;
  vAlpha = aColor.a;
  vec3 w = aM0.xyz + vec3(aPos.x * aM0.w, 0.0, aPos.z * aM0.w);
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

inline constexpr const char* kShadowFragment = R"(
in vec2 vQuad;
in float vAlpha;
uniform vec3 uShadowColor;
out vec4 fragColor;
void main() {
  float r = length(vQuad);
  float a = vAlpha * (1.0 - smoothstep(0.35, 1.0, r));
  if (a <= 0.002) discard;
  fragColor = vec4(uShadowColor, a);
}
)";

/// Textured quads: sprites, glyphs (signed distance with an outline), particles and the UI.
/// aParams: x = mode (0 image, 1 glyph, 2 soft disc, 3 star, 4 banknote), y = outline width in
/// distance units, z = fog amount (0 for the UI). One vertex shader, a fragment shader per kind.
inline constexpr const char* kQuadVertex = R"(
in vec3 aPos;
in vec2 aUv;
in vec4 aColor;
in vec4 aOutline;
in vec4 aParams;
uniform mat4 uViewProj;
uniform vec3 uEye;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out vec4 vParams;
out float vDist;
void main() {
  vUv = aUv;
  vColor = aColor;
  vOutline = aOutline;
  vParams = aParams;
  vDist = length(aPos - uEye);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The three fragment shaders of quads share their inputs and the fog at their end.
#define CASHLAP_QUAD_INPUTS                                               \
  "in vec2 vUv;\n"                                                        \
  "in vec4 vColor;\n"                                                     \
  "in vec4 vOutline;\n"                                                   \
  "in vec4 vParams;\n"                                                    \
  "in float vDist;\n"                                                     \
  "uniform sampler2D uTex;\n"                                             \
  "uniform vec3 uFogColor;\n"                                             \
  "uniform vec3 uFog;\n"                                                  \
  "out vec4 fragColor;\n"                                                 \
  "vec4 fogged(vec4 c) {\n"                                               \
  "  float f = smoothstep(uFog.x, uFog.y, vDist) * uFog.z * vParams.z;\n" \
  "  return vec4(mix(c.rgb, uFogColor, f), c.a);\n"                       \
  "}\n"

/// Images and plain quads: the texture (white for plain ones) times the colour.
inline constexpr const char* kQuadImageFragment = CASHLAP_QUAD_INPUTS R"(
void main() {
  vec4 c = texture(uTex, vUv) * vColor;
  if (c.a <= 0.002) discard;
  fragColor = fogged(c);
}
)";

/// Glyphs: the signed distance cut at 128 with about a pixel of smoothing at any scale, an
/// outline of vParams.y distance units behind the fill.
inline constexpr const char* kQuadGlyphFragment = CASHLAP_QUAD_INPUTS R"(
void main() {
  float d = texture(uTex, vUv).r;
  float w = max(fwidth(d) * 0.7, 0.004);
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  float edge = 0.5 - vParams.y * 0.5;
  float line = smoothstep(edge - w, edge + w, d);
  vec4 o = vec4(vOutline.rgb, vOutline.a * line);
  vec4 c = vec4(mix(o.rgb, vColor.rgb, fill), mix(o.a, vColor.a, fill));
  if (c.a <= 0.002) discard;
  fragColor = fogged(c);
}
)";

/// Particles, by vParams.x: 2 a soft disc, 3 a five-pointed star, 4 a banknote with a band.
inline constexpr const char* kQuadParticleFragment = CASHLAP_QUAD_INPUTS R"(
float star(vec2 p) {
  float a = atan(p.y, p.x);
  float r = length(p);
  float k = 0.5 + 0.5 * cos(5.0 * a);
  float edge = mix(0.42, 1.0, k * k * k);
  float w = fwidth(r) + 0.02;
  return 1.0 - smoothstep(edge - w, edge, r);
}
void main() {
  int mode = int(vParams.x + 0.5);
  vec2 p = vUv * 2.0 - 1.0;
  vec4 c;
  if (mode == 2) {
    c = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.25, 1.0, length(p))));
  } else if (mode == 3) {
    c = vec4(vColor.rgb, vColor.a * star(p));
  } else {
    vec2 q = abs(p);
    float w = fwidth(p.x) + 0.01;
    float body = (1.0 - smoothstep(0.95 - w, 0.95, q.x)) * (1.0 - smoothstep(0.5 - w, 0.5, q.y));
    float band = 1.0 - smoothstep(0.22 - w, 0.22, q.x);
    c = vec4(mix(vColor.rgb, vColor.rgb * 0.5, band), vColor.a * body);
  }
  if (c.a <= 0.002) discard;
  fragColor = fogged(c);
}
)";
#undef CASHLAP_QUAD_INPUTS

}  // namespace eng::gl
