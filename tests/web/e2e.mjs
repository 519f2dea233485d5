// The web build end to end in headless Chromium, as a player on a touch screen would use it.
//
//   NODE_PATH=.../node_modules node tests/web/e2e.mjs WEB_DIR [--shot PNG]
//
// Serves WEB_DIR (the output of ./tools/web.sh) on 127.0.0.1, drives Debian's chromium through
// playwright-core (NODE_PATH must reach it) and checks what the game's trace says on the
// console. --shot keeps a screenshot of a level in play. Ends with "web: N passed, N failed"
// and exits 1 when a check failed.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const args = process.argv.slice(2);
const webDir = args[0];
const shotAt = args.indexOf('--shot') >= 0 ? args[args.indexOf('--shot') + 1] : '';
if (!webDir || !fs.existsSync(path.join(webDir, 'index.html'))) {
  console.error(`e2e: ${webDir || '(none)'}: no index.html there (build it with ./tools/web.sh --build-only)`);
  process.exit(2);
}

// --- A static server for the page --------------------------------------------------------------
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};
const root = path.resolve(webDir);
const server = http.createServer((req, res) => {
  let rel;
  try { rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname); } catch { rel = ''; }
  if (!rel) { res.writeHead(400); res.end(); return; }
  const file = path.join(root, rel === '/' ? 'index.html' : rel);
  if (!file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
  fs.readFile(file, (err, data) => {
    if (err) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/`;

// --- Checks --------------------------------------------------------------------------------------
let passed = 0, failed = 0;
const started = Date.now();
function check(name, ok, detail = '') {
  if (ok) passed++; else failed++;
  const when = ((Date.now() - started) / 1000).toFixed(1).padStart(5);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${when} s  ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}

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
      } else if (m.type() === 'warning' || m.type() === 'error') {
        this.warnings.push(text);
      }
    });
    page.on('pageerror', (e) => this.warnings.push('page error: ' + e.message));
  }
  async open(query) {
    this.events = [];
    await this.page.goto(base + query);
    await this.page.waitForFunction(() => window.cashlapInteractiveAt || document.querySelector('#status.failed'),
      null, { timeout: 20000 });
    return this.page.evaluate(() => window.cashlapInteractiveAt || 0);
  }
  find(pred, from = 0) { return this.events.slice(from).find(pred); }
  async waitFor(pred, ms, from = 0) {
    const end = Date.now() + ms;
    for (;;) {
      const e = this.find(pred, from);
      if (e || Date.now() > end) return e;
      await this.page.waitForTimeout(50);
    }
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
  audioStates() {
    return this.page.evaluate(() =>
      typeof AL === 'undefined' ? [] : Object.values(AL.contexts).map((c) => c.audioCtx.state));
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
}

// Installed before the page's scripts: an animation frame due while the page is hidden waits for
// its return, as in a browser whose tab is in the background.
function holdFramesWhileHidden() {
  const raf = window.requestAnimationFrame.bind(window);
  const held = [];
  window.requestAnimationFrame = (f) => raf((t) => (document.hidden ? held.push(f) : f(t)));
  window.releaseFrames = () => held.splice(0).forEach((f) => raf(f));
}

const isStatus = (v) => (e) => e.ev === 'status' && e.value === v;
const isLoad = (i) => (e) => e.ev === 'level' && e.op === 'load' && e.index === i;

let executablePath = '';
try {
  executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
} catch {
  console.error('e2e: no chromium on PATH (./tools/web-test.sh installs it)');
  process.exit(2);
}
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  // Animation frames as fast as the page draws them: the self-playing level goes by quicker.
  '--disable-gpu-vsync', '--disable-frame-rate-limit',
];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const browser = await chromium.launch({ executablePath, args: flags });
const phone = { hasTouch: true, isMobile: true, viewport: { width: 360, height: 780 }, deviceScaleFactor: 1 };
let interactiveMs = 0;
let frame = { fps: 0, ms: 0 };
let botFrameMs = 0;

// A first visit: play, send a runner, hide the page.
async function firstVisit(g, firstLoad) {
  interactiveMs = await firstLoad;
  check('the page becomes interactive', interactiveMs > 0, `${Math.round(interactiveMs)} ms after it began loading`);
  const silent = await g.audioStates();
  check('the sound waits for the first gesture', silent.length > 0 && silent.every((s) => s === 'suspended'), silent.join(','));

  await g.tap('/Hud/Home/Safe/Play');
  // The trace's lines reach the console one by one: wait for the later of the two.
  const loaded = await g.waitFor(isLoad(0), 5000);
  const inLevel = g.find(isStatus('InLevel'));
  check('a tap on play starts the level', inLevel && loaded,
    inLevel ? '' : `no "InLevel" in the trace${loaded ? '' : ', no level loaded'}`);
  await g.page.waitForTimeout(300);
  const sounding = await g.audioStates();
  check('the tap started the sound', sounding.length > 0 && sounding.every((s) => s === 'running'), sounding.join(','));

  // The push button takes input once the level is up; a player taps again if nothing went.
  let sent;
  for (let i = 0; i < 4 && !sent; ++i) {
    const mark = g.events.length;
    await g.tap('action');
    sent = await g.waitFor((e) => e.ev === 'send', 1500, mark);
  }
  check('a tap on the push button sends a runner', sent && g.find(isStatus('InLevel')),
    sent ? `runner ${sent.car}` : 'no "send" in the trace');

  // Space holds the push button like a finger on it.
  await g.page.waitForTimeout(1500);
  const mark = g.events.length;
  await g.page.keyboard.down(' ');
  const byKey = await g.waitFor((e) => e.ev === 'send', 1500, mark);
  await g.page.keyboard.up(' ');
  check('holding Space sends a runner too', byKey, byKey ? `runner ${byKey.car}` : 'no "send" in the trace');

  // The level in play for a while: traffic, pedestrians, the runner on its way.
  await g.page.waitForTimeout(2500);
  frame = await g.page.evaluate(() => new Promise((done) => {
    let n = 0;
    const t0 = performance.now();
    const tick = () => (++n === 60 ? done({ fps: 60000 / (performance.now() - t0), ms: Module.ccall('cashlap_frame_ms', 'number') })
      : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  }));
  if (shotAt) await g.page.screenshot({ path: shotAt });

  const beforeHide = g.events.length;
  const hiddenAt = Date.now();
  await g.setHidden(true);
  const paused = await g.waitFor((e) => e.ev === 'pause' && e.paused === true, 1000, beforeHide);
  check('hiding the page pauses the game within a second', paused, paused ? `${paused.at - hiddenAt} ms` : 'no pause');
  let states = [];
  for (let i = 0; i < 20; ++i) {
    states = await g.audioStates();
    if (states.every((s) => s === 'suspended')) break;
    await g.page.waitForTimeout(50);
  }
  check('hiding the page stops its sound', states.every((s) => s === 'suspended'), `${Date.now() - hiddenAt} ms: ${states.join(',')}`);
  await g.page.waitForTimeout(1500);
  const hiddenEvents = g.events.slice(beforeHide).filter((e) => e.ev !== 'pause' && e.t > (paused ? paused.t : 0));
  await g.setHidden(false);
  const resumed = await g.waitFor((e) => e.ev === 'pause' && e.paused === false, 1000, beforeHide);
  const activated = await g.waitFor((e) => e.ev === 'usage', 1000, beforeHide);
  check('the game stood still while hidden and resumes on return',
    paused && resumed && activated && hiddenEvents.length === 0 && resumed.t - paused.t < 0.05,
    resumed && paused ? `game time paused ${(resumed.t - paused.t).toFixed(3)} s of 1.5 s hidden, ${hiddenEvents.length} events while hidden` : 'no resume');
}

// Progress: the game plays its first level by itself (a fixed frame time, so the same way
// every run), then a reload keeps the level reached.
async function progress(p) {
  await p.open('?trace&bot&dt=0.0625');
  const cleared = await p.waitFor((e) => e.ev === 'prefs' && e.op === 'save' && e.key === 'Level' && e.value === 1, 60000);
  check('clearing a level saves the progress', cleared, cleared ? `at ${cleared.t.toFixed(1)} s of game time` : 'no save of Level 1');
  botFrameMs = await p.page.evaluate(() => Module.ccall('cashlap_frame_ms', 'number'));
  await p.open('?trace');
  await p.tap('/Hud/Home/Safe/Play');
  const second = await p.waitFor((e) => e.ev === 'level' && e.op === 'load', 5000);
  check('the saved progress survives a reload', second && second.index === 1, second ? `level ${second.index} loaded` : 'no level loaded');
}

// A corrupt stored value starts clean and is kept aside (played with the mouse); a bad address
// parameter is refused.
async function badInput(c, bad) {
  await c.open('?trace');
  await c.click('/Hud/Home/Safe/Play');  // a mouse works the screens as a finger does
  const fresh = await c.waitFor((e) => e.ev === 'level' && e.op === 'load', 5000);
  // One set aside by an earlier visit stays as it was; this one goes next to it.
  const [older, aside] = await c.page.evaluate(() =>
    [localStorage.getItem('cashlap.prefs.corrupt'), localStorage.getItem('cashlap.prefs.corrupt.1')]);
  const warned = c.warnings.some((w) => /prefs/.test(w));
  check('a corrupt stored value starts clean and is kept aside',
    fresh && fresh.index === 0 && aside === bad && older === 'set aside before' && warned,
    `level ${fresh ? fresh.index : '?'}, kept aside: ${aside === bad}, earlier one kept: ${older === 'set aside before'}, warned: ${warned}`);

  await c.page.goto(base + '?seed=banana');
  const said = await c.page.waitForSelector('#status.failed', { timeout: 10000 }).then((e) => e.textContent()).catch(() => '');
  check('a bad address parameter is refused in one clear line', /seed/.test(said), said.trim());
}

// The canvas fills a portrait screen at its pixel ratio, and stands as a centred portrait column
// on a landscape one.
async function layout() {
  const cases = [
    { name: 'a 19.5:9 phone at a pixel ratio of 3', options: { ...phone, deviceScaleFactor: 3 },
      css: [360, 780], px: [1080, 2340], left: 0 },
    { name: 'a landscape desktop window', options: { viewport: { width: 1280, height: 720 } },
      css: [405, 720], px: [405, 720], left: (1280 - 405) / 2 },
  ];
  for (const c of cases) {
    const g = await pageIn(c.options);
    await g.open('');
    const got = await g.page.evaluate(() => {
      const e = document.getElementById('canvas');
      const r = e.getBoundingClientRect();
      return { css: [r.width, r.height], px: [e.width, e.height], left: r.left };
    });
    const near = (a, b) => Math.abs(a - b) <= 1;
    check(`the canvas on ${c.name}`,
      near(got.css[0], c.css[0]) && near(got.css[1], c.css[1]) && got.px[0] === c.px[0] &&
        got.px[1] === c.px[1] && near(got.left, c.left),
      `${got.css.join('x')} CSS pixels from x=${got.left}, drawable ${got.px.join('x')}`);
    await g.page.context().close();
  }
}

async function pageIn(options, init) {
  const ctx = await browser.newContext(options);
  await ctx.addInitScript(holdFramesWhileHidden);
  if (init) await ctx.addInitScript(init.fn, init.arg);
  const page = await ctx.newPage();
  // Each page keeps the focus a page of its own would have (a page that loses it pauses).
  await (await ctx.newCDPSession(page)).send('Emulation.setFocusEmulationEnabled', { enabled: true });
  return new GamePage(page);
}

try {
  // One page at a time: the software renderer shares the machine's cores between pages.
  const g = await pageIn(phone);
  await firstVisit(g, g.open('?trace'));
  await g.page.context().close();
  const p = await pageIn({ ...phone, viewport: { width: 180, height: 390 } });
  await progress(p);
  await p.page.context().close();
  const bad = '{"Level": 2, "broken';
  const seed = (v) => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('cashlap.prefs', v);
      localStorage.setItem('cashlap.prefs.corrupt', 'set aside before');
      sessionStorage.setItem('seeded', '1');
    }
  };
  await badInput(await pageIn(phone, { fn: seed, arg: bad }), bad);
  await layout();
} catch (e) {
  check('the run ends without an error', false, e.message.split('\n')[0]);
} finally {
  await browser.close();
  server.close();
}
console.log(`web: time to interactive ${Math.round(interactiveMs)} ms (target 2000 ms)`);
console.log(`web: a level in play at ${phone.viewport.width}x${phone.viewport.height}: ` +
  `${frame.ms.toFixed(1)} ms a frame to run and draw, ${frame.fps.toFixed(0)} frames a second; ` +
  `the self-playing level: ${botFrameMs.toFixed(1)} ms a frame`);
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
