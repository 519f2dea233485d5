#include "engine/web/BrowserBackend.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/scene/Input.h"

// The page's side: canvas geometry, safe-area insets and the sound's audio contexts.
// clang-format off
EM_JS(void, cashlap_canvas_rect, (const char* selector, double* out), {
  var c = document.querySelector(UTF8ToString(selector));
  var r = c ? c.getBoundingClientRect() : { left: 0, top: 0, width: 0, height: 0 };
  HEAPF64[(out >> 3) + 0] = r.left;
  HEAPF64[(out >> 3) + 1] = r.top;
  HEAPF64[(out >> 3) + 2] = r.width;
  HEAPF64[(out >> 3) + 3] = r.height;
});

// Insets of the safe area from the canvas' edges, in CSS pixels: the page's
// env(safe-area-inset-*) (read through a hidden probe), plus any the page adds itself in
// window.cashlapExtraInsets = [left, right, top, bottom] (to try a notch on a desktop).
EM_JS(void, cashlap_safe_insets, (const char* selector, double* out), {
  var p = document.getElementById('cashlap-safe-probe');
  if (!p) {
    // Built once and found again by its id. Script cannot read env() values directly, so they are
    // set as padding, which getComputedStyle() gives back in pixels.
    p = document.createElement('div');
    p.id = 'cashlap-safe-probe';
    p.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;' +
      'pointer-events:none;padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) ' +
      'env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
    document.body.appendChild(p);
  }
  var s = getComputedStyle(p);
  var extra = window.cashlapExtraInsets || [0, 0, 0, 0];
  var c = document.querySelector(UTF8ToString(selector));
  var r = c ? c.getBoundingClientRect() : { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
  var l = (parseFloat(s.paddingLeft) || 0) + (+extra[0] || 0);
  var rt = (parseFloat(s.paddingRight) || 0) + (+extra[1] || 0);
  var t = (parseFloat(s.paddingTop) || 0) + (+extra[2] || 0);
  var b = (parseFloat(s.paddingBottom) || 0) + (+extra[3] || 0);
  HEAPF64[(out >> 3) + 0] = Math.max(0, l - r.left);
  HEAPF64[(out >> 3) + 1] = Math.max(0, rt - (innerWidth - r.right));
  HEAPF64[(out >> 3) + 2] = Math.max(0, t - r.top);
  HEAPF64[(out >> 3) + 3] = Math.max(0, b - (innerHeight - r.bottom));
});

// Whether the canvas' size, the window or the safe area may have changed since the last call:
// the page's resize and orientation events and a ResizeObserver on the canvas raise the flag,
// so that no frame has to ask the page for its layout (which makes it lay out at once).
EM_JS(int, cashlap_layout_changed, (const char* selector), {
  var w = window.cashlapLayout;
  if (!w) {
    w = window.cashlapLayout = { dirty: true };
    var mark = function () { w.dirty = true; };
    window.addEventListener('resize', mark);
    window.addEventListener('orientationchange', mark);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', mark);
    var c = document.querySelector(UTF8ToString(selector));
    if (c && typeof ResizeObserver === 'function') new ResizeObserver(mark).observe(c);
  }
  var was = w.dirty;
  w.dirty = false;
  return was ? 1 : 0;
});

// Suspends (1) or resumes (0) every audio context of the page's OpenAL.
EM_JS(void, cashlap_audio_suspend, (int suspend), {
  if (typeof AL === 'undefined' || !AL.contexts) return;
  for (var id in AL.contexts) {
    var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
    if (!ctx) continue;
    if (suspend) { if (ctx.state === 'running') ctx.suspend(); }
    else if (ctx.state === 'suspended') ctx.resume();
  }
});
// clang-format on

namespace eng {

namespace {

// Polls between two readings of the layout when no event said it changed (a safety net for a
// browser that misses one).
constexpr int kLayoutEvery = 300;

BrowserBackend& self(void* user) {
  return *static_cast<BrowserBackend*>(user);
}

Vec2 at(long x, long y) {
  return Vec2(static_cast<float>(x), static_cast<float>(y));
}

// The event lists the other fingers on the screen too, so unchanged points are skipped. End and
// cancel both release the touch, but only an end counts as a gesture for the sound.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  BrowserBackend& b = self(user);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const Vec2 p = at(t.targetX, t.targetY);
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        b.pointer().touchDown(t.identifier, p);
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        b.pointer().touchMove(t.identifier, p);
        break;
      default:
        b.pointer().touchUp(t.identifier);
        break;
    }
  }
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) b.userGesture();
  return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* e, void* user) {
  if (e->button != 0) return EM_FALSE;
  BrowserBackend& b = self(user);
  b.pointer().mouseDown(at(e->targetX, e->targetY));
  b.userGesture();
  return EM_TRUE;
}

// Moves and releases are followed on the whole window, so a drag that leaves the canvas still
// ends; their positions are made relative to the canvas here.
struct WindowMouse {
  BrowserBackend* backend;
  Vec2 canvasOrigin{0.f};
};

// Client coordinates start at the viewport's corner, so the canvas origin that measure() last
// stored is subtracted. Returning false leaves the page's own handling in place.
EM_BOOL onWindowMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  WindowMouse& w = *static_cast<WindowMouse*>(user);
  const Vec2 p = at(e->clientX, e->clientY) - w.canvasOrigin;
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
    w.backend->pointer().mouseMove(p);
  else if (e->button == 0)
    w.backend->pointer().mouseUp(p);
  return EM_FALSE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  BrowserBackend& b = self(user);
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  if (down) b.userGesture();
  // A held key repeats its keydown; dropping the repeats makes a held Escape ask for a single
  // pause toggle. Space is still claimed, because its default action would scroll the page.
  if (down && e->repeat) return std::strcmp(e->key, " ") == 0 ? EM_TRUE : EM_FALSE;
  b.keyChanged(e->key, down);
  return std::strcmp(e->key, " ") == 0 || std::strcmp(e->key, "Enter") == 0 ? EM_TRUE : EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  self(user).setVisible(!e->hidden);
  return EM_FALSE;
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* user) {
  self(user).setFocused(type == EMSCRIPTEN_EVENT_FOCUS);
  return EM_FALSE;
}

// preventDefault() on a lost context (the EM_TRUE) is what lets the browser restore it later.
EM_BOOL onContextLost(int, const void*, void* user) {
  self(user).setContextLost(true);
  return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void* user) {
  self(user).setContextLost(false);
  return EM_TRUE;
}

WindowMouse windowMouse{nullptr};

}  // namespace

BrowserBackend::BrowserBackend(std::string canvas) : canvas_(std::move(canvas)) {
  const char* c = canvas_.c_str();
  emscripten_set_touchstart_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchend_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_mousedown_callback(c, this, EM_TRUE, onMouseDown);
  windowMouse.backend = this;
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &windowMouse, EM_TRUE,
                                    onWindowMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &windowMouse, EM_TRUE,
                                  onWindowMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onFocus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onFocus);
  emscripten_set_webglcontextlost_callback(c, this, EM_TRUE, onContextLost);
  emscripten_set_webglcontextrestored_callback(c, this, EM_TRUE, onContextRestored);
  EmscriptenVisibilityChangeEvent v;
  // A page opened in the background says so at the first poll (the loop starts out active).
  if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) visible_ = !v.hidden;
  measure();
}

// Listeners go first, because they hold pointers to this object. The call removes every HTML5
// listener registered through Emscripten, not just the ones set here.
BrowserBackend::~BrowserBackend() {
  emscripten_html5_remove_all_event_listeners();
  windowMouse.backend = nullptr;
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// Asks for WebGL2 with no fallback. The drawing buffer is not preserved, so each frame has to be
// drawn in full. On failure context_ stays 0, which glLoader() and the destructor test.
bool BrowserBackend::createContext() {
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.alpha = EM_FALSE;
  a.depth = EM_TRUE;
  a.stencil = EM_FALSE;
  a.antialias = EM_TRUE;
  a.premultipliedAlpha = EM_TRUE;
  a.preserveDrawingBuffer = EM_FALSE;
  a.enableExtensionsByDefault = EM_TRUE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE h = emscripten_webgl_create_context(canvas_.c_str(), &a);
  if (h <= 0) {
    log::error("this browser cannot give the page a WebGL2 context (error %d)",
               static_cast<int>(h));
    return false;
  }
  context_ = static_cast<int>(h);
  emscripten_webgl_make_context_current(h);
  return true;
}

GlProcLoader BrowserBackend::glLoader() const {
  if (context_ <= 0) return nullptr;
  return [](const char* name) -> void* { return emscripten_webgl_get_proc_address(name); };
}

void BrowserBackend::measure() {
  const double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio) * scale_;
  const bool changed = cashlap_layout_changed(canvas_.c_str()) != 0;
  if (!changed && ratio == ratio_ && --measureCountdown_ > 0) return;
  measureCountdown_ = kLayoutEvery;
  double rect[4];
  cashlap_canvas_rect(canvas_.c_str(), rect);
  windowMouse.canvasOrigin = Vec2(static_cast<float>(rect[0]), static_cast<float>(rect[1]));
  const Vec2 css(static_cast<float>(rect[2]), static_cast<float>(rect[3]));
  if (css != css_ || ratio != ratio_) {
    css_ = css;
    ratio_ = ratio;
    drawRatio_ = ratio;
    const int w = static_cast<int>(std::lround(static_cast<double>(css.x) * ratio));
    const int h = static_cast<int>(std::lround(static_cast<double>(css.y) * ratio));
    emscripten_set_canvas_element_size(canvas_.c_str(), w > 0 ? w : 1, h > 0 ? h : 1);
    pointer_.setCanvas(css, Vec2(static_cast<float>(w), static_cast<float>(h)));
  }
  double in[4];
  cashlap_safe_insets(canvas_.c_str(), in);
  insets_ = Vec4(static_cast<float>(in[0]), static_cast<float>(in[1]), static_cast<float>(in[2]),
                 static_cast<float>(in[3]));
}

void BrowserBackend::poll(Input& in, AppEvents& events) {
  measure();
  pointer_.apply(in);
  in.setSafeArea(pointer_.safeArea(insets_));
  // Compared with the last reported state, so a loss and return of focus between two polls yields
  // no event.
  if (active() != reportedActive_) {
    reportedActive_ = active();
    events.focusChanged = true;
    events.focused = reportedActive_;
  }
  // The toggle is handed over once and cleared; two Escape presses before a poll count as one.
  events.togglePause = togglePause_;
  togglePause_ = false;
  events.actionHeld = actionKeys_[0] || actionKeys_[1];
}

// Space and Enter have separate flags, so letting go of one while the other is down keeps the
// action held. Escape matters on the press alone.
void BrowserBackend::keyChanged(const char* key, bool down) {
  if (std::strcmp(key, "Escape") == 0) {
    if (down) togglePause_ = true;
  } else if (std::strcmp(key, " ") == 0) {
    actionKeys_[0] = down;
  } else if (std::strcmp(key, "Enter") == 0) {
    actionKeys_[1] = down;
  }
}

// Only a change of the combined state acts. Hiding a tab can bring both a blur and a visibility
// event; the first makes the page inactive and the second finds nothing to do.
void BrowserBackend::setVisible(bool visible) {
  const bool was = active();
  visible_ = visible;
  if (active() != was) activeChanged();
}

void BrowserBackend::setFocused(bool focused) {
  const bool was = active();
  focused_ = focused;
  if (active() != was) activeChanged();
}

// Held input is dropped before the wake hook runs, since the hook may run a frame that polls this
// state. If no gesture has come yet, returning leaves the sound alone and userGesture() resumes it
// later.
void BrowserBackend::activeChanged() {
  if (!active()) {
    // Their releases go to whatever has the focus now.
    pointer_.releaseAll();
    actionKeys_[0] = actionKeys_[1] = false;
  }
  // The sound stops with the page at once; it comes back with it once a gesture allowed it.
  if (!active() || gestured_) cashlap_audio_suspend(active() ? 0 : 1);
  if (wake_) wake_();
}

void BrowserBackend::setRenderScale(double scale) {
  scale_ = std::clamp(scale, 0.05, 1.0);
}

void BrowserBackend::setContextLost(bool lost) {
  if (lost == contextLost_) return;
  contextLost_ = lost;
  if (contextHook_) contextHook_(lost);
}

// A gesture that arrives while the page is inactive is only remembered; activeChanged() resumes
// the sound once the page is active.
void BrowserBackend::userGesture() {
  gestured_ = true;
  if (active()) cashlap_audio_suspend(0);
}

}  // namespace eng
