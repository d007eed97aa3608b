// The offline cache of the game's site: everything the game needs to start
// is kept on install, so once loaded it starts without a network. Files
// fetched later (the Japanese and Korean font) are kept when first fetched.
// A new build has a new name here, which makes browsers install it and drop
// the old one.
//
// The install runs right after the first visit has fetched these very files:
// it takes the browser's own copies (its HTTP cache) rather than downloading
// the game a second time, and keeps a copy only when it is byte for byte the
// file of this build (its SHA-256), so a stale copy left by an older build is
// fetched anew instead. Only the game's own files are answered from here;
// every other address of the site goes to the network as if there were no
// cache.
'use strict';

const BUILD = 'vemo-@VEMO_WEB_BUILD@';
// Each file the game starts with and its SHA-256 (hex).
const CORE = {
@VEMO_WEB_FILES@
};
// Files the game fetches when it needs them: kept when first fetched.
const LATER = new Set(['fonts/wqy-microhei.ttc']);

const scope = () => new URL(self.registration.scope);

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function keep(cache, name, hash) {
  const key = new URL(name, scope());
  // The page came as the site's folder ("/"), the copy the browser has.
  const url = name === 'index.html' ? scope() : key;
  for (const mode of ['force-cache', 'no-cache']) {
    const response = await fetch(url, { cache: mode });
    if (!response.ok) {
      continue;
    }
    const body = await response.clone().arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', body)) === hash) {
      await cache.put(key, response);
      return;
    }
  }
  throw new Error(`${name}: the site does not serve this build's file`);
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(BUILD)
                      .then((cache) => Promise.all(Object.entries(CORE).map(([name, hash]) =>
                          keep(cache, name, hash))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((n) => n.startsWith('vemo-') && n !== BUILD)
                                                       .map((n) => caches.delete(n))))
                      .then(() => self.clients.claim()));
});

// The name of a file of the game under the site's scope ("vemo.wasm"), the
// page itself ("index.html", also for the bare folder), or null.
function gameFile(url) {
  const base = scope();
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) {
    return null;
  }
  const name = url.pathname.slice(base.pathname.length) || 'index.html';
  return name in CORE || LATER.has(name) ? name : null;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') {
    return;
  }
  const url = new URL(request.url);
  const name = gameFile(url);
  // A link into the game (?pack=joy&level=3) is still the one page; any
  // other query on a file is not ours.
  const page = name === 'index.html' && request.mode === 'navigate';
  if (!name || (url.search && !page)) {
    return;
  }
  const key = new URL(name, scope());
  event.respondWith(caches.open(BUILD).then((cache) =>
    cache.match(key).then((hit) => {
      if (hit) {
        return hit;
      }
      return fetch(request).then((response) => {
        if (response.ok && LATER.has(name)) {
          cache.put(key, response.clone());
        }
        return response;
      });
    })));
});
