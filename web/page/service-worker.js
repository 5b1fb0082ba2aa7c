// Keeps the page's files, so that the course opens offline once it has been loaded. The build
// writes the version of the files into VERSION: a new build is a new service worker, which the
// browser fetches in the background; it caches the new files while the page runs on the old, and
// the page then says "A new version is ready: reload".
const VERSION = '@VERSION@';
const CACHE = `vek-course-${VERSION}`;
const FILES = [
  './', 'index.html', 'page.js', 'page.css', 'course.js', 'course.wasm', 'manifest.webmanifest',
  '@ICONS@'
];

self.addEventListener('install', event => {
  event.waitUntil(
      caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
                      .then(
                          names => Promise.all(
                              names.filter(name => name.startsWith('vek-course-') && name !== CACHE)
                                  .map(name => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

// The cache first: the files of one version never change, so a stalled or missing network never
// holds the page up. What the cache does not hold comes from the network.
self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  if (new URL(event.request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async cache => {
    const kept = await cache.match(event.request, {ignoreSearch: true});
    return kept || fetch(event.request);
  }));
});
