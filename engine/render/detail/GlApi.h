/*
 * Builds a table of function pointers from one macro list, so that adding an entry point means
 * adding one row. The aliases give the signatures their GL-sized types, and the constants are the
 * numbers passed to the calls. An Api starts with null pointers; load() has to succeed before a
 * caller goes through a member, as in api.Clear(kColorBufferBit). When load() returns a name
 * instead of nullptr, the table must not be used for drawing.
 */
#pragma once
// The GL entry points the renderer uses, loaded by name through the backend's loader into one
// table: the subset shared by OpenGL 3.3 core, OpenGL ES 3.0 and WebGL 2. No system GL header is
// included; the few types and constants are declared here.
#include <cstddef>
#include <cstdint>

#include "engine/render/GlProcLoader.h"

namespace eng::gl {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLfloat = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

// These are the fixed numbers of the GL interface, handed unchanged to the driver: a wrong digit
// still compiles and shows up only as a GL error or wrong drawing. They are all GLenum, so
// parameters declared GLint, such as the last one of TexParameteri, take them through a
// conversion.
inline constexpr GLenum kTriangles = 0x0004;
// The two clear bits are flags to be joined with |, unlike the plain enumerators around them:
// 0x0100 | 0x4000 gives 0x4100, which clears depth and colour in one call.
inline constexpr GLenum kDepthBufferBit = 0x00000100;
inline constexpr GLenum kColorBufferBit = 0x00004000;
// Lets a fragment at exactly the stored depth pass, which GL's default comparison (strictly less)
// rejects.
inline constexpr GLenum kLequal = 0x0203;
// With the next constant this blends colours not yet multiplied by their alpha: at alpha 0.25 the
// result is 0.25 of the source plus 0.75 of what is there.
inline constexpr GLenum kSrcAlpha = 0x0302;
inline constexpr GLenum kOneMinusSrcAlpha = 0x0303;
inline constexpr GLenum kOne = 1;
// GL takes counter-clockwise faces as front until FrontFace is called with this, so the choice
// decides which side kBack culls.
inline constexpr GLenum kCw = 0x0900;
inline constexpr GLenum kBack = 0x0405;
inline constexpr GLenum kCullFace = 0x0B44;
inline constexpr GLenum kDepthTest = 0x0B71;
inline constexpr GLenum kBlend = 0x0BE2;
// Rows of uploaded pixels are assumed to start at multiples of 4 bytes by default. A
// one-byte-per-pixel image 5 wide would then be read 8 bytes per row and come out skewed, so
// tightly packed rows need this set to 1.
inline constexpr GLenum kUnpackAlignment = 0x0CF5;
inline constexpr GLenum kPackAlignment = 0x0D05;
inline constexpr GLenum kTexture2D = 0x0DE1;
inline constexpr GLenum kUnsignedByte = 0x1401;
inline constexpr GLenum kUnsignedInt = 0x1405;
inline constexpr GLenum kFloat = 0x1406;
// The layout of the pixels in memory; kR8 is the matching storage format inside the texture.
// TexImage2D takes both, in different parameters.
inline constexpr GLenum kRed = 0x1903;
inline constexpr GLenum kRgba = 0x1908;
inline constexpr GLenum kVendor = 0x1F00;
inline constexpr GLenum kRenderer = 0x1F01;
inline constexpr GLenum kVersion = 0x1F02;
inline constexpr GLenum kLinear = 0x2601;
// Valid only as a minifying filter. It needs a full mipmap chain, so GenerateMipmap must follow
// the upload, or the texture counts as incomplete and does not sample its image.
inline constexpr GLenum kLinearMipmapLinear = 0x2703;
inline constexpr GLenum kTextureMagFilter = 0x2800;
inline constexpr GLenum kTextureMinFilter = 0x2801;
inline constexpr GLenum kTextureWrapS = 0x2802;
inline constexpr GLenum kTextureWrapT = 0x2803;
inline constexpr GLenum kClampToEdge = 0x812F;
// Units are numbered upward from here: unit 2 is kTexture0 + 2 = 0x84C2 for ActiveTexture, while
// the sampler uniform takes the plain index 2.
inline constexpr GLenum kTexture0 = 0x84C0;
inline constexpr GLenum kArrayBuffer = 0x8892;
// This binding is stored in the bound vertex array, so binding another index buffer changes that
// array. The kArrayBuffer binding is not; VertexAttribPointer records it per attribute.
inline constexpr GLenum kElementArrayBuffer = 0x8893;
inline constexpr GLenum kStreamDraw = 0x88E0;
inline constexpr GLenum kStaticDraw = 0x88E4;
inline constexpr GLenum kDynamicDraw = 0x88E8;
inline constexpr GLenum kFragmentShader = 0x8B30;
inline constexpr GLenum kVertexShader = 0x8B31;
// Asked of a shader through GetShaderiv; kLinkStatus is asked of a program through GetProgramiv.
inline constexpr GLenum kCompileStatus = 0x8B81;
inline constexpr GLenum kLinkStatus = 0x8B82;
inline constexpr GLenum kR8 = 0x8229;
inline constexpr GLenum kRgba8 = 0x8058;
inline constexpr GLenum kFramebuffer = 0x8D40;

/// The loaded entry points. Every member is non-null after a successful load().
struct Api {
// One row per function: return type, name without the "gl" prefix, and the parameter list in its
// own parentheses so that its commas stay within one macro argument. A new row must exist in all
// three GL variants, or load() fails where it is missing. Every row but the last needs its
// trailing backslash, and a // comment inside would swallow the rows after it.
#define CASHLAP_GL_FUNCTIONS(X)                                                          \
  X(const GLubyte*, GetString, (GLenum))                                                 \
  X(GLenum, GetError, ())                                                                \
  X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                    \
  X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                              \
  X(void, Clear, (GLbitfield))                                                           \
  X(void, Enable, (GLenum))                                                              \
  X(void, Disable, (GLenum))                                                             \
  X(void, BlendFunc, (GLenum, GLenum))                                                   \
  X(void, DepthMask, (GLboolean))                                                        \
  X(void, DepthFunc, (GLenum))                                                           \
  X(void, CullFace, (GLenum))                                                            \
  X(void, FrontFace, (GLenum))                                                           \
  X(GLuint, CreateShader, (GLenum))                                                      \
  X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))           \
  X(void, CompileShader, (GLuint))                                                       \
  X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                         \
  X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                        \
  X(void, DeleteShader, (GLuint))                                                        \
  X(GLuint, CreateProgram, ())                                                           \
  X(void, AttachShader, (GLuint, GLuint))                                                \
  X(void, BindAttribLocation, (GLuint, GLuint, const GLchar*))                           \
  X(void, LinkProgram, (GLuint))                                                         \
  X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                        \
  X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                       \
  X(void, DeleteProgram, (GLuint))                                                       \
  X(void, UseProgram, (GLuint))                                                          \
  X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                  \
  X(void, Uniform1i, (GLint, GLint))                                                     \
  X(void, Uniform1f, (GLint, GLfloat))                                                   \
  X(void, Uniform3f, (GLint, GLfloat, GLfloat, GLfloat))                                 \
  X(void, Uniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                        \
  X(void, UniformMatrix4fv, (GLint, GLsizei, GLboolean, const GLfloat*))                 \
  X(void, GenVertexArrays, (GLsizei, GLuint*))                                           \
  X(void, BindVertexArray, (GLuint))                                                     \
  X(void, DeleteVertexArrays, (GLsizei, const GLuint*))                                  \
  X(void, GenBuffers, (GLsizei, GLuint*))                                                \
  X(void, BindBuffer, (GLenum, GLuint))                                                  \
  X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                         \
  X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                    \
  X(void, DeleteBuffers, (GLsizei, const GLuint*))                                       \
  X(void, EnableVertexAttribArray, (GLuint))                                             \
  X(void, DisableVertexAttribArray, (GLuint))                                            \
  X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)) \
  X(void, VertexAttribDivisor, (GLuint, GLuint))                                         \
  X(void, VertexAttrib4f, (GLuint, GLfloat, GLfloat, GLfloat, GLfloat))                  \
  X(void, DrawArrays, (GLenum, GLint, GLsizei))                                          \
  X(void, DrawArraysInstanced, (GLenum, GLint, GLsizei, GLsizei))                        \
  X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                          \
  X(void, GenTextures, (GLsizei, GLuint*))                                               \
  X(void, BindTexture, (GLenum, GLuint))                                                 \
  X(void, DeleteTextures, (GLsizei, const GLuint*))                                      \
  X(void, TexImage2D,                                                                    \
    (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))        \
  X(void, TexParameteri, (GLenum, GLenum, GLint))                                        \
  X(void, GenerateMipmap, (GLenum))                                                      \
  X(void, ActiveTexture, (GLenum))                                                       \
  X(void, PixelStorei, (GLenum, GLint))                                                  \
  X(void, BindFramebuffer, (GLenum, GLuint))                                             \
  X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))

// Turns a row into a pointer member: X(GLenum, GetError, ()) becomes GLenum(*GetError) () =
// nullptr;. The initialiser makes an entry that was not loaded a testable null rather than an
// indeterminate value.
#define CASHLAP_GL_MEMBER(ret, name, args) ret(*name) args = nullptr;
  // No semicolon follows because each expanded row brings its own. Only the helper macro is
  // undefined afterwards; the list stays defined, so code including this header can expand it
  // again with another X.
  CASHLAP_GL_FUNCTIONS(CASHLAP_GL_MEMBER)
#undef CASHLAP_GL_MEMBER

  /// Looks every entry point up through `loader` (names with the "gl" prefix). Returns the
  /// name of the first one missing, or nullptr when all were found.
  const char* load(GlProcLoader loader);
};

}  // namespace eng::gl
