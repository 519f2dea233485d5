#pragma once

namespace eng {

/// Looks up a GL entry point by name ("glDrawArrays") in the current context; nullptr when
/// unknown. The window or browser backend that owns the context provides it; the renderer loads
/// every entry point it uses through it.
using GlProcLoader = void* (*)(const char* name);

}  // namespace eng
