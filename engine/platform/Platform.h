#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Prefs.h"

namespace eng {

enum class RuntimePlatform {
  LinuxPlayer,
  WindowsPlayer,
  OSXPlayer,
  IPhonePlayer,
  Android,
  WebGLPlayer
};

/// What the game may ask of the device it runs on. One per app, shared with the scene
/// (Scene::platform()).
class Platform {
 public:
  /// The platform this build runs on; prefs kept in memory until setPrefs.
  Platform();
  /// Reaps opener processes that have finished; never waits for one still running.
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  RuntimePlatform platform() const { return platform_; }
  /// Tests pretend to be another platform.
  void setPlatform(RuntimePlatform p) { platform_ = p; }
  bool isEditor() const { return editor_; }
  void setEditor(bool on) { editor_ = on; }

  /// Target frame rate; -1 = the platform's own choice (never set).
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  /// Keeps the screen from dimming or sleeping while true.
  bool screenKeptAwake() const { return keepAwake_; }
  void keepScreenAwake(bool on);

  Prefs& prefs() { return *prefs_; }
  void setPrefs(std::unique_ptr<Prefs> p) { prefs_ = std::move(p); }

  /// Opens a URL with the desktop's opener, without a shell: the URL is one argument of the
  /// spawned program, so nothing in it can change the command. URLs that are empty, start with
  /// '-', or hold control characters or spaces are refused (false). With an opener hook set
  /// (headless runs, tests) the hook gets the URL instead.
  bool openURL(std::string_view url);
  void setUrlOpener(std::function<bool(std::string_view)> hook) { opener_ = std::move(hook); }
  /// Whether this platform has a handler for the URL's scheme: web pages (http, https)
  /// everywhere, the app store's own scheme (market) only on Android. False for URLs that
  /// openURL would refuse.
  bool canOpenURL(std::string_view url) const;
  /// The program openURL spawns (looked up on PATH unless it holds a '/'); "xdg-open" by default.
  void setOpenerProgram(std::string program) { openerProgram_ = std::move(program); }
  const std::string& openerProgram() const { return openerProgram_; }
  /// Every URL passed to openURL and accepted, in order.
  const std::vector<std::string>& openedUrls() const { return opened_; }

 private:
  RuntimePlatform platform_;
  bool editor_ = false;
  int targetFrameRate_ = -1;
  bool keepAwake_ = false;
  std::unique_ptr<Prefs> prefs_;
  std::function<bool(std::string_view)> opener_;
  std::vector<std::string> opened_;
  std::string openerProgram_ = "xdg-open";
  std::vector<int> children_;  // opener processes not yet reaped

  void reapChildren();
};

}  // namespace eng
