#include "engine/platform/Platform.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The screen saver belongs to the video layer. The platform module does not depend on it: when
// the program links the video library these resolve, otherwise they stay null.
extern "C" {
std::uint32_t SDL_WasInit(std::uint32_t flags) __attribute__((weak));
void SDL_DisableScreenSaver(void) __attribute__((weak));
void SDL_EnableScreenSaver(void) __attribute__((weak));
}
#endif

namespace eng {

namespace {

constexpr RuntimePlatform kBuildPlatform =
#if defined(__EMSCRIPTEN__)
    RuntimePlatform::WebGLPlayer;
#elif defined(__ANDROID__)
    RuntimePlatform::Android;
#elif defined(__APPLE__)
    RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
    RuntimePlatform::WindowsPlayer;
#else
    RuntimePlatform::LinuxPlayer;
#endif

/// A URL that can be handed to an opener as one argument without being taken for an option or
/// split: not empty, no leading '-', no spaces, no control characters (C0, DEL, or C1 in UTF-8).
bool acceptableUrl(std::string_view url) {
  if (url.empty() || url.front() == '-') return false;
  for (std::size_t i = 0; i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c <= 0x20 || c == 0x7F) return false;
    if (c == 0xC2 && i + 1 < url.size()) {
      const auto next = static_cast<unsigned char>(url[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

}  // namespace

Platform::Platform() : platform_(kBuildPlatform), prefs_(std::make_unique<Prefs>()) {}

Platform::~Platform() {
  reapChildren();
}

void Platform::keepScreenAwake(bool on) {
  keepAwake_ = on;
#if !defined(__EMSCRIPTEN__)
  constexpr std::uint32_t kVideo = 0x00000020u;
  if (SDL_WasInit && SDL_DisableScreenSaver && SDL_EnableScreenSaver &&
      (SDL_WasInit(kVideo) & kVideo) != 0) {
    if (on) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }
#endif
}

void Platform::reapChildren() {
#if !defined(__EMSCRIPTEN__)
  for (std::size_t i = 0; i < children_.size();) {
    int status = 0;
    const pid_t r = ::waitpid(children_[i], &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) {
      ++i;  // still running
    } else {
      // Reaped, or already reaped elsewhere (ECHILD, e.g. SIGCHLD ignored): forget it.
      children_[i] = children_.back();
      children_.pop_back();
    }
  }
#endif
}

bool Platform::canOpenURL(std::string_view url) const {
  if (!acceptableUrl(url)) return false;
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme;
  for (char c : url.substr(0, colon))
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (scheme == "http" || scheme == "https") return true;
  return scheme == "market" && platform_ == RuntimePlatform::Android;
}

bool Platform::openURL(std::string_view url) {
  if (!acceptableUrl(url)) return false;
  opened_.emplace_back(url);
  if (opener_) return opener_(url);

#if defined(__EMSCRIPTEN__)
  // The web build opens pages through the browser, which this layer does not reach yet.
  return false;
#else
  reapChildren();

  std::string arg(url);
  char* argv[] = {openerProgram_.data(), arg.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  // The opener must not read the game's input, and starts with ordinary signal handling.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, openerProgram_.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    log::warn("cannot start %s to open a URL (%s)", openerProgram_.c_str(), std::strerror(rc));
    return false;
  }
  try {
    children_.push_back(pid);
  } catch (...) {
    // Not remembered: it becomes a zombie until the game ends, which is harmless.
  }
  return true;
#endif
}

}  // namespace eng
