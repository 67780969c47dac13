// The service worker: keeps this build's files for offline play. Each build names its own
// cache (scripts/web writes the build's name and files here), so a new build served installs
// beside the old one, takes over at once, and removes the old cache.
'use strict';

const CACHE = 'vornex-@BUILD@';
const FILES = [@FILES@];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES);
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith('vornex-') && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// The game's own files from the cache, so that it starts without a network; anything else
// (the account service) from the network. A whole font, which the game fetches only for a
// text that needs it, is kept once fetched.
self.addEventListener('fetch', function (event) {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) {
    return;
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (kept) {
      if (kept) {
        return kept;
      }
      return fetch(request).then(function (response) {
        if (response.ok && url.pathname.includes('/fonts/')) {
          cache.put(request, response.clone());
        }
        return response;
      });
    });
  }));
});
