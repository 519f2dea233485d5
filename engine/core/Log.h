#pragma once
#include <cstdarg>

namespace eng::log {

enum class Level { Error = 0, Warn = 1, Info = 2, Debug = 3 };

/// Messages above this level are dropped. Default: Warn (quiet: errors and warnings only).
void setLevel(Level l);
Level level();

void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void debug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// The name messages on stderr start with ("name: error: ..."); none by default. The program
/// sets it once, at start.
void setProgramName(const char* name);

/// Routes messages to a function instead of stderr (tests capture warnings this way);
/// nullptr restores stderr.
using Sink = void (*)(Level, const char* message);
void setSink(Sink s);

}  // namespace eng::log
