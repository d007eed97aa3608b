// The offline cache of the game's site: everything the game needs to start
// is kept on install, so once loaded it starts without a network. Files
// fetched later (the Japanese and Korean font) are kept when first fetched.
// A new build has a new name here, which makes browsers install it and drop
// the old one.
'use strict';

const BUILD = 'vemo-@VEMO_WEB_BUILD@';
const CORE = ['./', @VEMO_WEB_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(BUILD).then((cache) => cache.addAll(CORE))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((n) => n.startsWith('vemo-') && n !== BUILD)
                                                       .map((n) => caches.delete(n))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) {
    return;
  }
  // A link into the game (?pack=joy&level=3) is still the one page.
  const navigation = request.mode === 'navigate';
  event.respondWith(caches.open(BUILD).then((cache) =>
    cache.match(navigation ? './' : request, { ignoreSearch: navigation }).then((hit) => {
      if (hit) {
        return hit;
      }
      return fetch(request).then((response) => {
        if (response.ok && !navigation) {
          cache.put(request, response.clone());
        }
        return response;
      });
    })));
});
