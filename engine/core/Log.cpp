/*
 * Formats printf-style messages and hands them to the installed sink, or to stderr when there is
 * none; the macro-made public functions all go through emit, which reads the shared level, sink
 * and program name.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace eng::log {

namespace {
Level gLevel = Level::Warn;
Sink gSink = nullptr;
char gProgram[64] = "";

void emit(Level l, const char* fmt, va_list ap) {
  // Higher numbers are more verbose: at Warn (1), Info (2) is dropped before any formatting.
  if (static_cast<int>(l) > static_cast<int>(gLevel)) return;
  // Longer messages are cut to 1023 characters.
  char buf[1024];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  if (gSink) {
    gSink(l, buf);
    return;
  }
  // Indexed by Level's value, so the order must match the enum.
  static const char* kNames[] = {"error", "warning", "info", "debug"};
  if (gProgram[0] != '\0')
    std::fprintf(stderr, "%s: %s: %s\n", gProgram, kNames[static_cast<int>(l)], buf);
  else
    std::fprintf(stderr, "%s: %s\n", kNames[static_cast<int>(l)], buf);
}
}  // namespace

void setLevel(Level l) {
  gLevel = l;
}
Level level() {
  return gLevel;
}
void setProgramName(const char* name) {
  std::snprintf(gProgram, sizeof gProgram, "%s", name ? name : "");
}
void setSink(Sink s) {
  gSink = s;
}

#define ENG_LOG_FN(name, lvl)       \
  void name(const char* fmt, ...) { \
    va_list ap;                     \
    va_start(ap, fmt);              \
    emit(lvl, fmt, ap);             \
    va_end(ap);                     \
  }
ENG_LOG_FN(error, Level::Error)
ENG_LOG_FN(warn, Level::Warn)
ENG_LOG_FN(info, Level::Info)
ENG_LOG_FN(debug, Level::Debug)
#undef ENG_LOG_FN

}  // namespace eng::log
