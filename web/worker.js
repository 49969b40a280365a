// The game's dedicated worker: waits for the page's "start" (the canvas handed over as an
// OffscreenCanvas, the wasm the page compiled while it downloaded, the data file and the page's
// query), then runs the game's script (otlak.HASH.js) here, off the page's main thread. Its own
// file because that script reads what it is given when it is evaluated, before any message could
// arrive. The page may ask for the script early, so it is in the caches by then.
"use strict";

function report(message) {
  self.postMessage([{ t: "fatal", message: message }]);
}

self.onmessage = function (e) {
  var m = e.data;
  if (m.t === "prefetch") {
    fetch(m.js).then(function (r) { return r.arrayBuffer(); }).catch(function () { /* importScripts reports it */ });
    return;
  }
  if (m.t !== "start") return;
  self.Module = {
    canvas: m.canvas,
    otlakSearch: m.search,
    otlakNoStorage: m.noStorage,
    instantiateWasm: function (imports, receive) {
      WebAssembly.instantiate(m.module, imports).then(function (instance) {
        receive(instance, m.module);
      }, function (err) {
        report("The game's code could not start here: " + (err && err.message ? err.message : err));
      });
      return {};
    },
    getPreloadedPackage: function () {
      var data = m.data;
      m.data = null;  // FS has its copy
      return data;
    },
  };
  try {
    importScripts(m.js);  // replaces this handler with the game's
  } catch (err) {
    report("Could not load the game (" + m.js + "): " + (err && err.message ? err.message : err) +
      ". Check the connection and reload.");
  }
};
