// A static server for the web build, as a plain host serves it: the right types (the wasm as
// application/wasm, so the browser compiles it while it downloads), nothing else. Used by the
// end-to-end test and the browser benchmark.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

/// Serves `dir` on 127.0.0.1 (a free port). `extra` maps a path ("/bare.html") to a page of
/// its own. Returns { base, server, requests, offline(on) }: requests lists [status, path] of
/// every response; offline(true) makes the server drop every connection, as a lost network does.
export async function serve(dir, extra = {}) {
  const root = path.resolve(dir);
  const requests = [];
  let down = false;
  const server = http.createServer((req, res) => {
    if (down) { req.socket.destroy(); return; }
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname); } catch { rel = ''; }
    const reply = (status, body = '', type = 'text/plain') => {
      requests.push([status, rel]);
      res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-cache' });
      res.end(body);
    };
    if (!rel) return reply(400);
    if (extra[rel]) return reply(200, extra[rel], 'text/html; charset=utf-8');
    const file = path.join(root, rel === '/' ? 'index.html' : rel);
    if (!file.startsWith(root + path.sep)) return reply(403);
    fs.readFile(file, (err, data) => {
      if (err) return reply(404);
      reply(200, data, types[path.extname(file)] || 'application/octet-stream');
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    base: `http://127.0.0.1:${server.address().port}/`,
    server,
    requests,
    offline(on) { down = on; },
  };
}

/// Debian's chromium, and the flags it runs headless with on a machine without a GPU.
export function chromiumArgs(execFileSync) {
  let executablePath = '';
  try {
    executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch { /* none */ }
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return { executablePath, args };
}
