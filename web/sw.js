// The service worker: keeps this build's files for starts without a network. The build
// (tools/build/web-site) fills in the cache name, made from the files' hashes, and the list of files;
// a new build is a new worker that waits until the page says the player has tapped "reload".
"use strict";
const CACHE = "@OTLAK_CACHE@";
const FILES = @OTLAK_FILES@;

// Files named by their content's hash never change: the copy the page has just downloaded will do.
const HASHED = /^otlak\.[0-9a-f]{12}\.[a-z]+$/;

self.addEventListener("install", (event) => {
  // The rest revalidated, never an older build's copy from the HTTP cache.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: HASHED.test(f) ? "default" : "no-cache" })))));
});

self.addEventListener("activate", (event) => {
  // Only this worker's own caches go; the saves live in IndexedDB, which is never touched here.
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("otlak-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("message", (event) => {
  if (event.data && event.data.type === "skip-waiting") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const req = event.request;
  if (req.method !== "GET" || new URL(req.url).origin !== self.location.origin) return;
  // Every page of the scope (?level=, ?stats=1) is the one cached start page.
  const key = req.mode === "navigate" ? new URL("./", self.registration.scope).href : req;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(key, { ignoreSearch: true }))
    .then((hit) => hit || fetch(req)));
});
