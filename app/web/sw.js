// The page's service worker: keeps the build it belongs to, so that the game starts again with no
// network. The build writes its version (a hash of the files kept) and the file list in here, so
// every new build is a new worker: it keeps its own files, takes over at once, and deletes the
// caches of older builds.
const VERSION = '@VERSION@';
const FILES = '@FILES@';
const CACHE = 'cashlap-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('cashlap-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The build's files come from the cache (the page's address parameters do not matter); anything
// else goes to the network as usual.
self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  const page = req.mode === 'navigate' ? new URL('./', self.registration.scope).href : req;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(page, { ignoreSearch: true }))
    .then((hit) => hit || fetch(req)));
});
