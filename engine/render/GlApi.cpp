#include <cstring>
#include <string>

#include "engine/render/detail/GlApi.h"

namespace eng::gl {

const char* Api::load(GlProcLoader loader) {
  if (!loader) return "a GL context (no loader)";
    // A function pointer is copied out of the loader's object pointer bit for bit: converting
    // one to the other directly is not portable C++.
#define CASHLAP_GL_LOAD(ret, fn, args)                   \
  {                                                      \
    void* p = loader("gl" #fn);                          \
    if (!p) return "gl" #fn;                             \
    static_assert(sizeof(p) == sizeof(fn));              \
    std::memcpy(static_cast<void*>(&fn), &p, sizeof(p)); \
  }
  CASHLAP_GL_FUNCTIONS(CASHLAP_GL_LOAD)
#undef CASHLAP_GL_LOAD
  return nullptr;
}

}  // namespace eng::gl
