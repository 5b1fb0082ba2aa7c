// Keeps the page's few files, so that the course opens offline once it has been loaded.
const CACHE = 'vek-course-1';
const FILES =
    ['./', 'index.html', 'page.js', 'page.css', 'course.js', 'manifest.webmanifest', 'icon.png'];

self.addEventListener('install', event => {
  event.waitUntil(
      caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(
      caches.keys()
          .then(
              names => Promise.all(
                  names.filter(name => name !== CACHE).map(name => caches.delete(name))))
          .then(() => self.clients.claim()));
});

// The network first, so that a new build shows; the cache when there is no network.
self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  event.respondWith(fetch(event.request)
                        .then(response => {
                          if (response.ok) {
                            const copy = response.clone();
                            caches.open(CACHE).then(cache => cache.put(event.request, copy));
                          }
                          return response;
                        })
                        .catch(() => caches.match(event.request, {ignoreSearch: true})));
});
