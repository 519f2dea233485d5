// The web build end to end in headless Chromium, as a player on a phone would use it.
//
//   NODE_PATH=.../node_modules node tests/web/e2e.mjs WEB_DIR [--shot PNG] [--shot-restored PNG]
//
// Serves a copy of WEB_DIR (the output of ./tools/web.sh) on 127.0.0.1, drives Debian's chromium
// through playwright-core (NODE_PATH must reach it) and checks what the game's trace says on the
// console. Every wait is for something the game or the page does (a trace event, a save, a
// page state); its timeout is only a safety net for a game that never gets there, so a busy
// machine makes the run slower, not red. Any console error, page error or HTTP response of 400
// or more on any page fails the run. --shot keeps a screenshot of a level in play, --shot-restored
// one of a level on a phone's screen after its WebGL context was lost and restored.
// Ends with "web: N passed, N failed" and exits 1 when a check failed.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, chromiumArgs } from './serve.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

const args = process.argv.slice(2);
const webDir = args[0];
const flag = (name) => (args.indexOf(name) >= 0 ? args[args.indexOf(name) + 1] : '');
const shotAt = flag('--shot');
const restoredShotAt = flag('--shot-restored');
if (!webDir || !fs.existsSync(path.join(webDir, 'index.html'))) {
  console.error(`e2e: ${webDir || '(none)'}: no index.html there (build it with ./tools/web.sh --build-only)`);
  process.exit(2);
}

// A copy of the build: the test makes a "next build" of it to see the old cache replaced.
const siteDir = fs.mkdtempSync(path.join(os.tmpdir(), 'cashlap-web-'));
for (const f of fs.readdirSync(webDir)) {
  if (!f.endsWith('.zip') && fs.statSync(path.join(webDir, f)).isFile()) fs.copyFileSync(path.join(webDir, f), path.join(siteDir, f));
}
const site = await serve(siteDir);
const base = site.base;

// --- Checks --------------------------------------------------------------------------------------
let passed = 0, failed = 0;
const started = Date.now();
function check(name, ok, detail = '') {
  if (ok) passed++; else failed++;
  const when = ((Date.now() - started) / 1000).toFixed(1).padStart(5);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${when} s  ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}
// Safety nets, never verdicts: how long a wait may take on a machine that is very busy.
const SHORT = 60000;
const LONG = 600000;

// Every page's console errors, page errors and failed responses.
const problems = [];

// One page of the game: its trace events, console warnings and taps.
class GamePage {
  constructor(page) {
    this.page = page;
    this.events = [];
    this.warnings = [];
    page.on('console', (m) => {
      const text = m.text();
      if (text.startsWith('{"t":')) {
        try { this.events.push({ ...JSON.parse(text), at: Date.now() }); } catch { /* not a trace line */ }
      } else if (m.type() === 'error') {
        problems.push(`console error on ${page.url()}: ${text}`);
      } else if (m.type() === 'warning') {
        this.warnings.push(text);
      }
    });
    page.on('pageerror', (e) => problems.push(`page error on ${page.url()}: ${e.message}`));
    page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()} for ${r.url()}`); });
  }
  async open(query) {
    this.events = [];
    this.warnings = [];
    await this.page.goto(base + query);
    return this.whenUp();
  }
  async whenUp() {
    await this.page.waitForFunction(() => window.cashlapInteractiveAt || document.querySelector('#status.failed'),
      null, { timeout: SHORT });
    return this.page.evaluate(() => window.cashlapInteractiveAt || 0);
  }
  find(pred, from = 0) { return this.events.slice(from).find(pred); }
  // Waits for a trace event (from index `from` on).
  async waitFor(pred, from = 0, ms = SHORT) {
    const end = Date.now() + ms;
    for (;;) {
      const e = this.find(pred, from);
      if (e || Date.now() > end) return e;
      await this.page.waitForTimeout(50);
    }
  }
  // Waits for a page state; its value, or undefined when the safety net ran out.
  async until(fn, arg, ms = SHORT) {
    return this.page.waitForFunction(fn, arg, { timeout: ms, polling: 50 })
      .then((h) => h.jsonValue()).catch(() => undefined);
  }
  // Waits for an async page state (a promise's value); undefined when the safety net ran out.
  async untilAsync(fn, arg, ms = SHORT) {
    const end = Date.now() + ms;
    for (;;) {
      const v = await this.page.evaluate(fn, arg).catch(() => undefined);
      if (v || Date.now() > end) return v || undefined;
      await this.page.waitForTimeout(100);
    }
  }
  frames() { return this.page.evaluate(() => Module.ccall('cashlap_frames', 'number')); }
  // Waits until the game has run `n` more frames.
  async runFrames(n) {
    const from = await this.frames();
    return this.until((f) => Module.ccall('cashlap_frames', 'number') >= f, from + n);
  }
  // Taps a UI object (by path) or the game's main control ("action") where the page shows it.
  async tap(what) {
    const at = await this.page.evaluate((w) => window.cashlapPointOf(w), what);
    if (!at) return false;
    const box = await this.page.locator('#canvas').boundingBox();
    await this.page.touchscreen.tap(box.x + at[0], box.y + at[1]);
    return true;
  }
  // Clicks there with the mouse instead.
  async click(what) {
    const at = await this.page.evaluate((w) => window.cashlapPointOf(w), what);
    if (!at) return false;
    const box = await this.page.locator('#canvas').boundingBox();
    await this.page.mouse.click(box.x + at[0], box.y + at[1]);
    return true;
  }
  // Taps play until the level is loaded (a tap during a screen's slide may not land).
  async play(how = 'tap') {
    for (let i = 0; i < 5; ++i) {
      const mark = this.events.length;
      await (how === 'tap' ? this.tap('/Hud/Home/Safe/Play') : this.click('/Hud/Home/Safe/Play'));
      const e = await this.waitFor((x) => x.ev === 'level' && x.op === 'load', mark, 10000);
      if (e) return e;
    }
    return undefined;
  }
  audioStates() {
    return this.page.evaluate(() =>
      typeof AL === 'undefined' ? [] : Object.values(AL.contexts).map((c) => c.audioCtx.state));
  }
  async audioBecomes(state) {
    return this.until((s) => typeof AL !== 'undefined' && Object.values(AL.contexts).length > 0 &&
      Object.values(AL.contexts).every((c) => c.audioCtx.state === s), state);
  }
  // A tab switch as the browser makes it: the page's hidden state and the event it sends; no
  // animation frames run while hidden (see holdFramesWhileHidden).
  setHidden(hidden) {
    return this.page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
      if (!h) window.releaseFrames();
    }, hidden);
  }
  // The canvas as last drawn, shrunk to a few pixels: [r, g, b] of each.
  sample() {
    return this.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => {
      const c = document.getElementById('canvas');
      const s = document.createElement('canvas');
      s.width = 24; s.height = 52;
      const g = s.getContext('2d');
      g.drawImage(c, 0, 0, s.width, s.height);
      const d = g.getImageData(0, 0, s.width, s.height).data;
      const px = [];
      for (let i = 0; i < d.length; i += 4) px.push([d[i], d[i + 1], d[i + 2]]);
      done(px);
    })));
  }
}

// How alike two samples are: the share of pixels within 40 levels of each other, and how many
// colours the second has.
function compare(a, b) {
  let near = 0;
  for (let i = 0; i < a.length; ++i) {
    if (Math.abs(a[i][0] - b[i][0]) + Math.abs(a[i][1] - b[i][1]) + Math.abs(a[i][2] - b[i][2]) < 40) near++;
  }
  return { near: near / a.length, colours: new Set(b.map((p) => p.join())).size };
}

// Installed before the page's scripts: an animation frame due while the page is hidden waits for
// its return, as in a browser whose tab is in the background.
function holdFramesWhileHidden() {
  const raf = window.requestAnimationFrame.bind(window);
  const held = [];
  window.requestAnimationFrame = (f) => raf((t) => (document.hidden ? held.push(f) : f(t)));
  window.releaseFrames = () => held.splice(0).forEach((f) => raf(f));
}

// Installed before the page's scripts: a phone's wake lock and vibration, recorded.
function phoneApis() {
  window.phoneLog = [];
  const log = window.phoneLog;
  Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
    request: (type) => {
      log.push('lock ' + type);
      const l = new EventTarget();
      l.released = false;
      l.release = () => { if (!l.released) { l.released = true; log.push('release'); l.dispatchEvent(new Event('release')); } return Promise.resolve(); };
      return Promise.resolve(l);
    },
  } });
  navigator.vibrate = (ms) => { log.push('vibrate ' + ms); return true; };
  // A phone's sound policy: an audio context stays suspended until the page resumes it, and
  // the page may do so only once the player has touched it (headless Chromium lets sound start
  // on its own).
  const Real = window.AudioContext;
  if (Real) {
    window.audioResumes = [];
    window.AudioContext = class extends Real {
      constructor(...a) { super(...a); super.suspend(); }
      resume() {
        const inGesture = !navigator.userActivation || navigator.userActivation.hasBeenActive;
        window.audioResumes.push(inGesture);
        return inGesture ? super.resume() : Promise.reject(new DOMException('no gesture', 'NotAllowedError'));
      }
    };
  }
}

const isStatus = (v) => (e) => e.ev === 'status' && e.value === v;
const isLoad = (i) => (e) => e.ev === 'level' && e.op === 'load' && e.index === i;

const { executablePath, args: chromeArgs } = chromiumArgs(execFileSync);
if (!executablePath) {
  console.error('e2e: no chromium on PATH (./tools/web-test.sh installs it)');
  process.exit(2);
}
const browser = await chromium.launch({ executablePath, args: [...chromeArgs,
  // Animation frames as fast as the page draws them: the self-playing level goes by quicker.
  '--disable-gpu-vsync', '--disable-frame-rate-limit',
  // Sound only after a gesture, as on a phone (headless Chromium lets it start on its own).
  '--autoplay-policy=user-gesture-required',
] });
const phone = { hasTouch: true, isMobile: true, viewport: { width: 360, height: 780 }, deviceScaleFactor: 1 };
const bigPhone = { hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 };
let interactiveMs = 0;
let frame = { fps: 0, ms: 0 };
let botFrameMs = 0;

async function pageIn(options, init) {
  const ctx = await browser.newContext(options);
  await ctx.addInitScript(holdFramesWhileHidden);
  await ctx.addInitScript(phoneApis);
  if (init) await ctx.addInitScript(init.fn, init.arg);
  const page = await ctx.newPage();
  // Each page keeps the focus a page of its own would have (a page that loses it pauses).
  await (await ctx.newCDPSession(page)).send('Emulation.setFocusEmulationEnabled', { enabled: true });
  return new GamePage(page);
}
const phoneLog = (g) => g.page.evaluate(() => window.phoneLog.slice());

// A first visit: play, send a runner, hide the page.
async function firstVisit(g) {
  interactiveMs = await g.open('?trace');
  check('the page becomes interactive', interactiveMs > 0, `${Math.round(interactiveMs)} ms after it began loading`);
  const silent = await g.audioStates();
  check('the sound waits for the first gesture', silent.length > 0 && silent.every((s) => s === 'suspended'), silent.join(','));
  const held = await g.until(() => window.cashlapWakeLock === 'held');
  check('the screen is kept awake while the game runs', held, (await phoneLog(g)).join(', '));

  const loaded = await g.play();
  const inLevel = g.find(isStatus('InLevel'));
  check('a tap on play starts the level', inLevel && loaded && loaded.index === 0,
    inLevel ? `level ${loaded && loaded.index}` : `no "InLevel" in the trace${loaded ? '' : ', no level loaded'}`);
  const sounding = await g.audioBecomes('running');
  const resumes = await g.page.evaluate(() => window.audioResumes);
  check('the tap started the sound', sounding && resumes.length > 0 && resumes.every((r) => r),
    `${(await g.audioStates()).join(',')}; resumed ${resumes.length} time(s), ${resumes.filter((r) => !r).length} before any gesture`);

  // The push button takes input once the level is up; a player taps again if nothing went.
  let sent;
  for (let i = 0; i < 5 && !sent; ++i) {
    const mark = g.events.length;
    await g.tap('action');
    sent = await g.waitFor((e) => e.ev === 'send', mark, 5000);
  }
  check('a tap on the push button sends a runner', sent && g.find(isStatus('InLevel')),
    sent ? `runner ${sent.car}` : 'no "send" in the trace');

  // Space holds the push button like a finger on it (again once the button takes input).
  let byKey;
  for (let i = 0; i < 10 && !byKey; ++i) {
    const mark = g.events.length;
    await g.page.keyboard.down(' ');
    byKey = await g.waitFor((e) => e.ev === 'send', mark, 3000);
    await g.page.keyboard.up(' ');
  }
  check('holding Space sends a runner too', byKey, byKey ? `runner ${byKey.car}` : 'no "send" in the trace');

  // The level in play for a while: traffic, pedestrians, the runner on its way.
  await g.runFrames(120);
  frame = await g.page.evaluate(() => new Promise((done) => {
    let n = 0;
    const t0 = performance.now();
    const tick = () => (++n === 60 ? done({ fps: 60000 / (performance.now() - t0), ms: Module.ccall('cashlap_frame_ms', 'number') })
      : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  }));
  if (shotAt) await g.page.screenshot({ path: shotAt });

  // Hidden: the pause is taken inside the event itself (no frame runs while hidden).
  const beforeHide = g.events.length;
  await g.setHidden(true);
  const paused = g.find((e) => e.ev === 'pause' && e.paused === true, beforeHide);
  check('hiding the page pauses the game in the same event', paused, paused ? `at ${paused.t.toFixed(2)} s of game time` : 'no pause');
  check('hiding the page stops its sound', await g.audioBecomes('suspended'), (await g.audioStates()).join(','));
  const released = await g.until(() => window.cashlapWakeLock === 'released');
  check('hiding the page lets the screen sleep', released, (await phoneLog(g)).join(', '));
  await g.page.waitForTimeout(1500);  // the time away, not a verdict
  const hiddenEvents = g.events.slice(beforeHide).filter((e) => e.ev !== 'pause');
  await g.setHidden(false);
  const resumed = await g.waitFor((e) => e.ev === 'pause' && e.paused === false, beforeHide);
  const activated = await g.waitFor((e) => e.ev === 'usage', beforeHide);
  check('the game stood still while hidden and resumes on return',
    paused && resumed && activated && hiddenEvents.length === 0 && resumed.t - paused.t < 0.05,
    resumed && paused ? `game time paused ${(resumed.t - paused.t).toFixed(3)} s of 1.5 s hidden, ${hiddenEvents.length} events while hidden` : 'no resume');
  const again = await g.until(() => window.cashlapWakeLock === 'held' &&
    window.phoneLog.filter((l) => l === 'lock screen').length >= 2);
  check('coming back keeps the screen awake again', again, (await phoneLog(g)).join(', '));
}

// A phone takes the WebGL context back in the middle of a level and gives it again: the game
// keeps its state, stands still meanwhile and goes on drawing the level.
async function contextLoss(g) {
  await g.open('?trace&bot&seed=3');
  const loaded = await g.waitFor(isLoad(0), 0, SHORT);
  await g.waitFor((e) => e.ev === 'send', 0, SHORT);
  await g.runFrames(60);
  const before = await g.sample();
  const mark = g.events.length;
  await g.page.evaluate(() => {
    window.cashlapGlExt = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.cashlapGlExt.loseContext();
  });
  const lost = await g.waitFor((e) => e.ev === 'context' && e.lost === true, mark);
  const framesLost = await g.frames();
  // Some of the page's own animation frames while the context is gone.
  await g.page.evaluate(() => new Promise((done) => { let n = 0; const f = () => (++n >= 20 ? done() : requestAnimationFrame(f)); requestAnimationFrame(f); }));
  const frozen = (await g.frames()) === framesLost;
  const asleep = await g.page.evaluate(() => window.cashlapWakeLock);
  await g.page.evaluate(() => window.cashlapGlExt.restoreContext());
  const back = await g.waitFor((e) => e.ev === 'context' && e.lost === false, mark);
  const going = await g.runFrames(60);
  const after = await g.sample();
  // The level goes on: the bot's next runner, say.
  const pageOwn = ['context', 'render_scale', 'pause'];
  const next = back && await g.waitFor((e) => !pageOwn.includes(e.ev) && e.t > back.t, g.events.indexOf(back));
  const later = g.events.slice(mark);
  check('a lost WebGL context freezes the level and a restore brings it back',
    loaded && lost && frozen && back && back.rebuilt === true && going,
    `lost: ${!!lost}, frozen meanwhile: ${frozen}, restored: ${!!back}, rebuilt: ${back && back.rebuilt}, frames go on: ${!!going}`);
  check('the game keeps its level across the lost context',
    next && !later.some((e) => e.ev === 'level' && e.op === 'load') && !later.some((e) => e.ev === 'status' && e.value === 'Menu'),
    next ? `then "${next.ev}" at ${next.t.toFixed(2)} s of game time, no level loaded` : 'no event after the restore');
  check('the screen may sleep while the context is gone', asleep === 'released', String(asleep));
  const alike = compare(before, after);
  check('the level is drawn again after the restore', alike.near > 0.6 && alike.colours > 8,
    `${Math.round(alike.near * 100)} % of the picture as before, ${alike.colours} colours`);
  if (restoredShotAt) await g.page.screenshot({ path: restoredShotAt });
}

// The drawable: at most twice the CSS size; smaller while frames run long, back once they are
// short again (the test makes them long, then has the scale see short ones).
async function renderScale(g) {
  const size = () => g.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, css: c.getBoundingClientRect().width, ratio: Module.ccall('cashlap_drawable_ratio', 'number') };
  });
  await g.page.evaluate(() => Module.ccall('cashlap_pretend_frame_ms', null, ['number'], [10]));
  const full = await g.until(() => Module.ccall('cashlap_drawable_ratio', 'number') === 2);
  const start = await size();
  check('a phone at a pixel ratio of 3 draws at 2', full && start.w === Math.round(start.css * 2), `${start.w} pixels across ${start.css} CSS pixels`);
  await g.page.evaluate(() => {
    Module.ccall('cashlap_pretend_frame_ms', null, ['number'], [0]);
    Module.ccall('cashlap_set_frame_padding', null, ['number'], [60]);
  });
  const mark = g.events.length;
  const smallest = await g.until(() => Module.ccall('cashlap_drawable_ratio', 'number') < 1.2, undefined, LONG);
  const low = await size();
  const down = g.events.slice(mark).filter((e) => e.ev === 'render_scale').map((e) => e.scale);
  check('long frames lower the drawable step by step', smallest && down.length === 3 && down.every((s, i) => i === 0 || s < down[i - 1]) &&
      low.w === Math.round(low.css * low.ratio),
    `scales ${down.join(', ')}; ${low.w} pixels across`);
  await g.page.evaluate(() => {
    Module.ccall('cashlap_set_frame_padding', null, ['number'], [0]);
    Module.ccall('cashlap_pretend_frame_ms', null, ['number'], [10]);
  });
  const mark2 = g.events.length;
  const back = await g.until(() => Module.ccall('cashlap_drawable_ratio', 'number') === 2, undefined, LONG);
  const up = g.events.slice(mark2).filter((e) => e.ev === 'render_scale').map((e) => e.scale);
  const end = await size();
  check('short frames raise it again, one step at a time', back && up.length === 3 && up[2] === 1 && end.w === start.w,
    `scales ${up.join(', ')}; ${end.w} pixels across`);
  await g.page.evaluate(() => Module.ccall('cashlap_pretend_frame_ms', null, ['number'], [0]));
}

// Progress: the game plays its first level by itself (a fixed frame time, so the same way
// every run), then a reload keeps the level reached.
async function progress(p) {
  await p.open('?trace&bot&dt=0.0625');
  const cleared = await p.waitFor((e) => (e.ev === 'prefs' && e.op === 'save' && e.key === 'Level') || isStatus('Gameover')(e), 0, LONG);
  check('clearing a level saves the progress', cleared && cleared.value === 1,
    cleared ? (cleared.ev === 'prefs' ? `at ${cleared.t.toFixed(1)} s of game time` : 'the bot lost the level') : 'no save of Level 1');
  botFrameMs = await p.page.evaluate(() => Module.ccall('cashlap_frame_ms', 'number'));
  await p.open('?trace');
  const second = await p.play();
  check('the saved progress survives a reload', second && second.index === 1, second ? `level ${second.index} loaded` : 'no level loaded');
}

// Vibration on a crash (a self-playing level with a careless bot crashes soon enough).
async function vibration(v) {
  await v.open('?trace&bot=random&dt=0.0625&seed=5');
  const crash = await v.waitFor((e) => e.ev === 'crash', 0, LONG);
  const buzzed = crash && await v.until(() => window.phoneLog.some((l) => l.startsWith('vibrate')));
  check('a crash gives a short buzz', crash && buzzed, crash ? (await phoneLog(v)).filter((l) => l.startsWith('vib')).join(', ') || 'no buzz' : 'no crash');
}

// Offline: once the service worker keeps the build, a reload with the network gone starts the
// game; the next build's worker replaces the old cache.
async function offline(o) {
  await o.open('?trace');
  const kept = await o.untilAsync(async () => !!navigator.serviceWorker.controller &&
    (await caches.keys()).filter((k) => k.startsWith('cashlap-')).length === 1);
  const cache1 = await o.page.evaluate(() => caches.keys());
  check('the service worker keeps the build', kept, cache1.join(', '));
  // The network gone, as the browser sees it (the server stays up: it must not be asked).
  await o.page.context().setOffline(true);
  const asked = site.requests.length;
  const up = await o.open('?trace').catch((e) => { check('the page loads with no network', false, e.message.split('\n')[0]); return 0; });
  const failedStatus = await o.page.evaluate(() => document.querySelector('#status.failed') ? document.querySelector('#status').textContent : '');
  const playing = up && await o.play();
  const served = site.requests.length - asked;
  check('with no network a reload starts the game', up > 0 && !failedStatus && playing && served === 0,
    up ? `interactive at ${Math.round(up)} ms, level ${playing ? playing.index : '?'}, ${served} requests reached the server` : failedStatus);
  await o.page.context().setOffline(false);

  // The next build: a changed page, and its worker with a new version.
  const page = path.join(siteDir, 'index.html');
  fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('</head>', '<meta name="cashlap-build" content="next">\n</head>'));
  execFileSync('python3', [path.join(repo, 'tools/web_app_files.py'), siteDir, path.join(repo, 'app/web')]);
  await o.open('?trace');
  // A browser looks for a new worker on its own now and then; the test asks at once.
  // (Not waited for: the caches below are what counts.)
  await o.page.evaluate(() => { navigator.serviceWorker.getRegistration().then((r) => r.update()).catch(() => {}); });
  const t0 = Date.now();
  const replaced = await o.untilAsync(async (old) => {
    const k = await caches.keys();
    return k.length === 1 && k[0] !== old && navigator.serviceWorker.controller ? k[0] : false;
  }, cache1[0], LONG);
  await o.open('?trace');
  const fresh = await o.page.evaluate(() => !!document.querySelector('meta[name=cashlap-build]'));
  check('a new build replaces the old cache', replaced && fresh, `caches: ${(await o.page.evaluate(() => caches.keys())).join(', ')}, new page served: ${fresh}, ${((Date.now() - t0) / 1000).toFixed(1)} s`);
}

// The manifest and icons a phone installs the page with.
async function installable(g) {
  const links = await g.page.evaluate(() => ({
    manifest: document.querySelector('link[rel=manifest]')?.href,
    icon: document.querySelector('link[rel=icon]')?.href,
  }));
  const res = await g.page.request.get(links.manifest || base + 'manifest.webmanifest');
  let m = {};
  try { m = await res.json(); } catch { /* checked below */ }
  const sizes = [];
  for (const icon of m.icons || []) {
    const png = await (await g.page.request.get(new URL(icon.src, links.manifest).href)).body();
    const ok = png.subarray(1, 4).toString() === 'PNG';
    sizes.push(ok ? `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}` : 'not a PNG');
    check(`the ${icon.sizes} icon is a PNG of that size`, ok && sizes[sizes.length - 1] === icon.sizes, sizes[sizes.length - 1]);
  }
  check('the page links a web app manifest for "Cash Lap"',
    res.ok() && m.name === 'Cash Lap' && ['standalone', 'fullscreen'].includes(m.display) && m.orientation === 'portrait' &&
      m.theme_color && links.icon && sizes.includes('192x192') && sizes.includes('512x512'),
    `${m.name}, ${m.display}, ${m.orientation}, icons ${sizes.join(' ')}`);
}

// What the page is given that it cannot use: stored values and address parameters.
async function badInput() {
  // Stored values, each in a fresh page: [what, stored value, its setup, how the page is worked].
  // 5 MB: as much as the page's storage holds beside the key, so its copy fits only in its place.
  const big = '{"Level": 3, "junk": "' + 'x'.repeat(5000000 - 24) + '"';
  const cases = [
    { name: 'a corrupt stored value', value: '{"Level": 2, "broken', earlier: true, how: 'click' },
    { name: 'a level stored as text', value: '{"Level":"3"}' },
    { name: 'a 5 MB corrupt stored value', value: big },
    { name: 'a corrupt value the storage has no room to keep', value: '{"broken', full: true },
  ];
  for (const c of cases) {
    const seed = ({ value, earlier, full }) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('cashlap.prefs', value);
      if (earlier) localStorage.setItem('cashlap.prefs.corrupt', 'set aside before');
      if (full) {
        const set = Storage.prototype.setItem;
        Storage.prototype.setItem = function (k, v) {
          if (String(k).includes('.corrupt')) throw new DOMException('full', 'QuotaExceededError');
          return set.call(this, k, v);
        };
      }
    };
    const g = await pageIn(phone, { fn: seed, arg: c });
    await g.open('?trace');
    const fresh = await g.play(c.how);
    const kept = await g.page.evaluate(() => [localStorage.getItem('cashlap.prefs.corrupt'), localStorage.getItem('cashlap.prefs.corrupt.1')]);
    const aside = c.earlier ? kept[1] : kept[0];
    const prefsWarnings = g.warnings.filter((w) => /prefs/.test(w));
    const noRoom = prefsWarnings.filter((w) => /no room/.test(w));
    const ok = fresh && fresh.index === 0 && (c.earlier ? kept[0] === 'set aside before' : true) &&
      (c.full ? aside === null && noRoom.length === 1 : aside === c.value && noRoom.length === 0) &&
      prefsWarnings.length === (c.full ? 2 : 1);
    check(`${c.name} starts at the first level, ${c.full ? 'says it cannot be kept' : 'is kept aside'}`, ok,
      `level ${fresh ? fresh.index : '?'}, kept aside: ${aside === c.value}${c.earlier ? `, earlier one kept: ${kept[0] === 'set aside before'}` : ''}, ` +
        `warnings: ${prefsWarnings.map((w) => w.slice(0, 90)).join(' | ') || 'none'}`);
    await g.page.context().close();
  }

  // Address parameters: what the page shows.
  const addresses = [
    ['?seed=banana', /^cashlap: \?seed wants a whole number/],
    ['?seed=99999999999999999999', /^cashlap: \?seed wants a whole number/],
    ['?bot=sideways', /^cashlap: \?bot wants careful, random, human or off/],
    ['?dt=1e-6', /^cashlap: \?dt wants seconds of game time a frame, from 0\.00001 to 0\.1, got '1e-6'$/],
    ['?dt=fast', /^cashlap: \?dt wants seconds/],
    ['?dt=', /^cashlap: \?dt wants seconds/],
    ['?safe=NaN,0,0,0', /^cashlap: \?safe wants L,R,T,B/],
    ['?safe=-5,0,0,0', /^cashlap: \?safe wants L,R,T,B/],
    ['?safe=1,2,3', /^cashlap: \?safe wants L,R,T,B/],
    ['?safe=0,0,500,300', /^cashlap: \?safe=0,0,500,300 leaves nothing of a 360x780 screen$/],
    ['?safe=200,200,0,0', /leaves nothing of a 360x780 screen/],
    ['?safe=10,10,40,40&seed=7&dt=0.02&bot=off', null],
  ];
  const a = await pageIn(phone);
  for (const [query, want] of addresses) {
    await a.page.goto(base + query);
    await a.whenUp();
    const said = await a.page.evaluate(() => (document.querySelector('#status.failed') ? document.getElementById('status').textContent : ''));
    const started = await a.page.evaluate(() => !!window.cashlapInteractiveAt);
    check(`the page's address ${query}`, want ? want.test(said) && !started && !/--/.test(said) : !said && started,
      said || 'the game started');
  }
  await a.page.context().close();
}

// The canvas fills a portrait screen, stands as a centred portrait column on a landscape one,
// and keeps its layout and safe area when the phone turns.
async function layout() {
  const cases = [
    { name: 'a 19.5:9 phone at a pixel ratio of 3', options: { ...phone, deviceScaleFactor: 3 }, css: [360, 780], left: 0 },
    { name: 'a landscape desktop window', options: { viewport: { width: 1280, height: 720 } }, css: [405, 720], left: (1280 - 405) / 2 },
  ];
  const geometry = (g) => g.page.evaluate(() => {
    const e = document.getElementById('canvas');
    const r = e.getBoundingClientRect();
    return { css: [r.width, r.height], px: [e.width, e.height], left: r.left, ratio: Module.ccall('cashlap_drawable_ratio', 'number') };
  });
  const near = (a, b) => Math.abs(a - b) <= 1;
  const fits = (got, css, left) => near(got.css[0], css[0]) && near(got.css[1], css[1]) && near(got.left, left) &&
    got.ratio <= 2 && got.px[0] === Math.round(got.css[0] * got.ratio) && got.px[1] === Math.round(got.css[1] * got.ratio);
  for (const c of cases) {
    const g = await pageIn(c.options);
    await g.open('');
    const got = await geometry(g);
    check(`the canvas on ${c.name}`, fits(got, c.css, c.left),
      `${got.css.join('x')} CSS pixels from x=${got.left}, drawable ${got.px.join('x')} (ratio ${got.ratio})`);
    await g.page.context().close();
  }

  // A phone with a notch turned to landscape and back: the same layout and safe area as before.
  const g = await pageIn(phone);
  await g.open('?trace&safe=0,0,44,34');
  const point = () => g.page.evaluate(() => window.cashlapPointOf('/Hud/Home/Safe/Play'));
  const p0 = await point();
  await g.page.setViewportSize({ width: 780, height: 360 });
  const turned = await g.until(() => Math.abs(document.getElementById('canvas').width - Math.round(360 * 9 / 16 * Module.ccall('cashlap_drawable_ratio', 'number'))) <= 1);
  const land = await geometry(g);
  const pLand = await point();
  await g.page.setViewportSize({ width: 360, height: 780 });
  const back = await g.until(() => document.getElementById('canvas').width === Math.round(360 * Module.ccall('cashlap_drawable_ratio', 'number')));
  await g.runFrames(2);  // the layout is read again at the first frame after the resize
  const p1 = await point();
  const same = p0 && p1 && near(p0[0], p1[0]) && near(p0[1], p1[1]);
  check('turning the phone keeps the layout and the safe area', turned && back && fits(land, [202.5, 360], (780 - 202.5) / 2) &&
      pLand && pLand[0] > 0 && pLand[0] < 202.5 && same,
    `landscape ${land.css.join('x')} at x=${land.left}; play at ${p0} before, ${pLand} turned, ${p1} after`);
  const played = await g.play();
  check('the game still answers a tap after turning', played && played.index === 0, played ? `level ${played.index}` : 'no level loaded');
  await g.page.context().close();
}

// CASHLAP_E2E_ONLY=name,name runs only those parts (while working on one of them).
const only = (process.env.CASHLAP_E2E_ONLY || '').split(',').filter(Boolean);
const part = (name) => only.length === 0 || only.includes(name);
const small = { ...phone, viewport: { width: 180, height: 390 } };
try {
  // One page at a time: the software renderer shares the machine's cores between pages.
  if (part('first')) {
    const g = await pageIn(phone);
    await firstVisit(g);
    await installable(g);
    await g.page.context().close();
  }
  if (part('context')) {
    const c = await pageIn(bigPhone);
    await contextLoss(c);
    await renderScale(c);
    await c.page.context().close();
  }
  for (const [name, run] of [['progress', progress], ['vibration', vibration], ['offline', offline]]) {
    if (!part(name)) continue;
    const p = await pageIn(small);
    await run(p);
    await p.page.context().close();
  }
  if (part('input')) await badInput();
  if (part('layout')) await layout();
} catch (e) {
  check('the run ends without an error', false, e.message.split('\n')[0]);
} finally {
  await browser.close();
  site.server.close();
  fs.rmSync(siteDir, { recursive: true, force: true });
}
check('no console error, page error or failed request on any page', problems.length === 0, problems.slice(0, 5).join(' | '));
console.log(`web: time to interactive ${Math.round(interactiveMs)} ms (target 800 ms)`);
console.log(`web: a level in play at ${phone.viewport.width}x${phone.viewport.height}: ` +
  `${frame.ms.toFixed(1)} ms a frame to run and draw, ${frame.fps.toFixed(0)} frames a second; ` +
  `the self-playing level: ${botFrameMs.toFixed(1)} ms a frame`);
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
