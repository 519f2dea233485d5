// The browser benchmark of the web build: the game's level in play beside a bare WebGL2 page, in
// headless Chromium on phone-sized screens, at the machine's own CPU speed and slowed down 4x
// (CDP CPU throttling; 4x here is about a mid-range phone's CPU).
//
//   NODE_PATH=.../node_modules node tools/web-bench.mjs WEB_DIR [--frames N] [--runs N]
//        [--out FILE.md] [--profile FILE.md] [--quick] [--fixed-scale]
//
// For every screen and CPU speed it measures:
//   script ms/frame   main-thread time inside the page's animation-frame callbacks (the game's
//                     whole frame: its wasm and the WebGL calls), mean over N frames of a level
//                     in play (the self-playing bot, real time)
//   task ms/frame     CDP's ScriptDuration over the same frames (every script the page ran)
//   KB/frame, uploads/frame  bytes and calls of bufferData/bufferSubData/texImage*/texSubImage*
//   long frames       animation-frame callbacks over 50 ms among the N frames
//   interactive       navigation start to the first frame of the start screen drawn and taking
//                     input (window.cashlapInteractiveAt), median of --runs fresh loads
// --fixed-scale keeps the drawable at its full size (it is lowered when frames run long): the
// cost of the same pixels before and after a change.
// --profile also takes a CPU profile (CDP Profiler) of the level in play at 1x and writes the
// functions with the most self time (build the names in with ./tools/web.sh --profiling).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { serve, chromiumArgs } from '../tests/web/serve.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const argv = process.argv.slice(2);
const opt = (name, dflt) => (argv.indexOf(name) >= 0 ? argv[argv.indexOf(name) + 1] : dflt);
const webDir = argv[0];
if (!webDir || !fs.existsSync(path.join(webDir, 'index.html'))) {
  console.error(`web-bench: ${webDir || '(none)'}: no index.html there (./tools/web.sh --build-only builds it)`);
  process.exit(2);
}
const quick = argv.includes('--quick');
const fixedScale = argv.includes('--fixed-scale');
const frames = Number(opt('--frames', quick ? 60 : 180));
const runs = Number(opt('--runs', quick ? 1 : 3));
const outFile = opt('--out', 'build/web-bench.md');
const profileFile = opt('--profile', '');
if (!(frames >= 10) || !(runs >= 1)) {
  console.error('web-bench: --frames wants 10 or more, --runs 1 or more');
  process.exit(2);
}

// A bare WebGL2 page: one static triangle drawn every frame, nothing uploaded after the first.
const bare = `<!doctype html><html><head><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%;background:#22252B}canvas{width:100vw;height:100vh;display:block}</style></head>
<body><canvas id="c"></canvas><script>
const c = document.getElementById('c');
c.width = Math.round(c.clientWidth * devicePixelRatio); c.height = Math.round(c.clientHeight * devicePixelRatio);
const gl = c.getContext('webgl2', { antialias: true, alpha: false });
const sh = (t, s) => { const o = gl.createShader(t); gl.shaderSource(o, s); gl.compileShader(o); return o; };
const p = gl.createProgram();
gl.attachShader(p, sh(gl.VERTEX_SHADER, '#version 300 es\\nin vec2 a; void main(){ gl_Position = vec4(a, 0.0, 1.0); }'));
gl.attachShader(p, sh(gl.FRAGMENT_SHADER, '#version 300 es\\nprecision highp float; out vec4 o; void main(){ o = vec4(1.0, 0.85, 0.3, 1.0); }'));
gl.linkProgram(p); gl.useProgram(p);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-0.5, -0.5, 0.5, -0.5, 0, 0.5]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
let first = true;
function frame() {
  gl.clearColor(0.66, 0.84, 0.64, 1); gl.clear(gl.COLOR_BUFFER_BIT); gl.drawArrays(gl.TRIANGLES, 0, 3);
  if (first) { first = false; window.cashlapInteractiveAt = performance.now(); }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>`;

// Installed before the page's scripts: counts WebGL uploads and times animation-frame callbacks.
function instrument() {
  const w = { calls: 0, bytes: 0, frames: 0, ms: [], on: false };
  window.cashlapBench = w;
  const P = window.WebGL2RenderingContext && WebGL2RenderingContext.prototype;
  const bpp = (format, type) => {
    const n = { 0x1903: 1, 0x8227: 2, 0x1907: 3, 0x1908: 4, 0x1909: 1, 0x190A: 2 }[format] || 4;
    return n * ({ 0x1406: 4, 0x140B: 2, 0x1403: 2, 0x1405: 4 }[type] || 1);
  };
  const sized = (d) => (d && d.width ? d.width * d.height * 4 : 0);
  const count = {
    // (target, size | data, usage, srcOffset, length)
    bufferData: (a) => (typeof a[1] === 'number' ? a[1]
      : a[4] ? a[4] * (a[1].BYTES_PER_ELEMENT || 1) : (a[1] ? a[1].byteLength - (a[3] || 0) * (a[1].BYTES_PER_ELEMENT || 1) : 0)),
    // (target, dstOffset, data, srcOffset, length)
    bufferSubData: (a) => (a[4] ? a[4] * (a[2].BYTES_PER_ELEMENT || 1)
      : a[2] ? a[2].byteLength - (a[3] || 0) * (a[2].BYTES_PER_ELEMENT || 1) : 0),
    // (target, level, internalformat, width, height, border, format, type, ...) or (..., source)
    texImage2D: (a) => (a.length >= 8 ? a[3] * a[4] * bpp(a[6], a[7]) : sized(a[5])),
    // (target, level, x, y, width, height, format, type, ...) or (target, level, x, y, format, type, source)
    texSubImage2D: (a) => (a.length >= 8 ? a[4] * a[5] * bpp(a[6], a[7]) : sized(a[6])),
    texImage3D: (a) => a[3] * a[4] * a[5] * bpp(a[7], a[8]),
    texSubImage3D: (a) => a[5] * a[6] * a[7] * bpp(a[8], a[9]),
  };
  if (P) {
    for (const [name, bytes] of Object.entries(count)) {
      const f = P[name];
      P[name] = function (...a) {
        if (w.on) { w.calls++; try { w.bytes += bytes(a) || 0; } catch { /* odd form: count the call */ } }
        return f.apply(this, a);
      };
    }
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const t0 = performance.now();
    try { cb(t); } finally { if (w.on) { w.frames++; w.ms.push(performance.now() - t0); } }
  });
}

const { executablePath, args } = chromiumArgs(execFileSync);
if (!executablePath) {
  console.error('web-bench: no chromium on PATH (./tools/web-test.sh installs it)');
  process.exit(2);
}
const site = await serve(webDir, { '/bare.html': bare });
const browser = await chromium.launch({ executablePath, args });
const screens = [
  { name: '390x844 DPR 3', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
  { name: '360x780 DPR 1', viewport: { width: 360, height: 780 }, deviceScaleFactor: 1 },
];
const rates = [1, 4];

async function openPage(screen, rate) {
  const ctx = await browser.newContext({ viewport: screen.viewport, deviceScaleFactor: screen.deviceScaleFactor,
    hasTouch: true, isMobile: true, serviceWorkers: 'block' });
  await ctx.addInitScript(instrument);
  const page = await ctx.newPage();
  const cdp = await ctx.newCDPSession(page);
  await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: true });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await cdp.send('Performance.enable');
  const events = [];
  page.on('console', (m) => {
    const t = m.text();
    if (t.startsWith('{"t":')) { try { events.push(JSON.parse(t)); } catch { /* not a trace line */ } }
  });
  return { ctx, page, cdp, events };
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const until = async (page, fn, ms) => {
  const end = Date.now() + ms;
  while (Date.now() < end) { if (await fn()) return true; await page.waitForTimeout(100); }
  return false;
};

// One page (the game's or the bare one) on one screen at one CPU speed.
async function measure(screen, rate, game, profile) {
  const url = game ? site.base + '?trace&bot&seed=1' : site.base + 'bare.html';
  const ttis = [];
  let result = null;
  for (let r = 0; r < runs; ++r) {
    const p = await openPage(screen, rate);
    await p.page.goto(url);
    await p.page.waitForFunction(() => window.cashlapInteractiveAt || document.querySelector('#status.failed'),
      null, { timeout: 120000 });
    ttis.push(await p.page.evaluate(() => window.cashlapInteractiveAt || NaN));
    if (r < runs - 1) { await p.ctx.close(); continue; }
    if (game && fixedScale) {
      // Short frames as far as the scale can tell: back to full size (it may have stepped down
      // while the page started), and kept there.
      const hooked = await p.page.evaluate(() => {
        try { Module.ccall('cashlap_pretend_frame_ms', null, ['number'], [10]); return true; } catch { return false; }
      });
      if (hooked) {
        await p.page.waitForFunction(() => Module.ccall('cashlap_drawable_ratio', 'number') === Math.min(devicePixelRatio, 2),
          null, { timeout: 600000, polling: 100 });
      }
    }
    if (game) {
      // The bot taps play; then a few seconds of play fill the level with traffic and people.
      const inLevel = await until(p.page, () => p.events.some((e) => e.ev === 'status' && e.value === 'InLevel'), 120000);
      if (!inLevel) throw new Error(`${screen.name} at ${rate}x: the level never started`);
      const t0 = p.events.find((e) => e.ev === 'status' && e.value === 'InLevel').t;
      await until(p.page, () => p.events.length && p.events[p.events.length - 1].t > t0 + 3, 120000);
    } else {
      await p.page.waitForTimeout(500);
    }
    if (profile) {
      await p.cdp.send('Profiler.enable');
      await p.cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      await p.cdp.send('Profiler.start');
    }
    const before = await p.cdp.send('Performance.getMetrics');
    await p.page.evaluate(() => { const w = window.cashlapBench; w.calls = w.bytes = w.frames = 0; w.ms = []; w.on = true; });
    await p.page.waitForFunction((n) => window.cashlapBench.frames >= n, frames, { timeout: 600000, polling: 200 });
    const w = await p.page.evaluate(() => { const w = window.cashlapBench; w.on = false; return { ...w }; });
    const after = await p.cdp.send('Performance.getMetrics');
    const metric = (m, n) => m.metrics.find((x) => x.name === n).value;
    const script = (metric(after, 'ScriptDuration') - metric(before, 'ScriptDuration')) * 1000;
    const drawable = await p.page.evaluate(() => { const c = document.querySelector('canvas'); return [c.width, c.height]; });
    result = {
      rafMs: w.ms.reduce((a, b) => a + b, 0) / w.frames,
      scriptMs: script / w.frames,
      kb: w.bytes / 1024 / w.frames,
      uploads: w.calls / w.frames,
      long: w.ms.filter((x) => x > 50).length,
      frames: w.frames,
      drawable,
    };
    if (profile) result.profile = (await p.cdp.send('Profiler.stop')).profile;
    await p.ctx.close();
  }
  result.tti = median(ttis);
  return result;
}

// Self time by function name, from a CDP CPU profile.
function topFunctions(profile, n) {
  const self = new Map();
  const byId = new Map(profile.nodes.map((x) => [x.id, x]));
  const time = new Map();
  profile.samples.forEach((id, i) => time.set(id, (time.get(id) || 0) + (profile.timeDeltas[i + 1] || 0)));
  let total = 0;
  for (const [id, us] of time) {
    const f = byId.get(id).callFrame;
    const name = f.functionName || `(${f.url ? path.basename(f.url) : 'program'})`;
    if (name === '(idle)' || name === '(program)') continue;
    self.set(name, (self.get(name) || 0) + us);
    total += us;
  }
  return { total, top: [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, n) };
}

const rows = [];
let profiled = null;
try {
  for (const screen of screens) {
    for (const rate of rates) {
      const g = await measure(screen, rate, true, profileFile && rate === 1 && screen === screens[0]);
      const b = await measure(screen, rate, false, false);
      if (g.profile) profiled = g.profile;
      rows.push({ screen: screen.name, rate, g, b });
      console.error(`web-bench: ${screen.name} at ${rate}x: ${g.rafMs.toFixed(1)} ms a frame, interactive at ${Math.round(g.tti)} ms`);
    }
  }
} finally {
  await browser.close();
  site.server.close();
}

const f1 = (x) => x.toFixed(1);
let md = `| screen | CPU | script ms/frame (game / bare) | task ms/frame | KB uploaded/frame | uploads/frame | long frames (> 50 ms) of ${frames} | time to interactive ms (game / bare) | drawable |\n`;
md += '|---|---|---|---|---|---|---|---|---|\n';
for (const r of rows) {
  md += `| ${r.screen} | ${r.rate}x | ${f1(r.g.rafMs)} / ${f1(r.b.rafMs)} | ${f1(r.g.scriptMs)} / ${f1(r.b.scriptMs)} | ` +
    `${f1(r.g.kb)} / ${f1(r.b.kb)} | ${f1(r.g.uploads)} / ${f1(r.b.uploads)} | ${r.g.long} / ${r.b.long} | ` +
    `${Math.round(r.g.tti)} / ${Math.round(r.b.tti)} | ${r.g.drawable.join('x')} |\n`;
}
fs.mkdirSync(path.dirname(outFile), { recursive: true });
fs.writeFileSync(outFile, md);
console.log(md);
if (profileFile && profiled) {
  const { total, top } = topFunctions(profiled, 20);
  let p = '| function | self ms | share |\n|---|---|---|\n';
  for (const [name, us] of top) p += `| \`${name}\` | ${(us / 1000).toFixed(1)} | ${((100 * us) / total).toFixed(1)} % |\n`;
  fs.writeFileSync(profileFile, p);
  console.log(p);
}
