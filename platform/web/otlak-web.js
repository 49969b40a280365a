// The game's side of the web build, bundled into otlak.js (--pre-js). otlak.js runs in a dedicated
// worker (web/worker.js starts it once the page has handed over the canvas as an OffscreenCanvas,
// the compiled wasm and the data) or, where that worker gets no WebGL 2, on the page itself. Either
// way the page's script (web/index.html, "the page" below) and this side only talk by messages,
// batched per task: the page sends the canvas size, input, visibility and the test hooks' calls;
// this side answers with the game's status after every frame, the sound to play, buzzes and
// notices. Saved settings live here, on IndexedDB (IDBFS), which workers have too.
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency, UTF8ToString, HEAP8, process, require, __dirname */

(function () {
  "use strict";
  var STORAGE_DIR = "/otlak";
  var STORAGE_WAIT_MS = 4000;  // IndexedDB that never answers (some private modes): go on without it

  var inWorker = typeof window === "undefined" && typeof WorkerGlobalScope !== "undefined";
  // Under Node (tools/bench-web): `node otlak.js burst|idle [FRAMES]`, run in the folder of
  // otlak.data, runs that benchmark, no page.
  if (typeof window === "undefined" && !inWorker) {
    // Read here: this Emscripten would fetch() a file path, which Node's fetch refuses.
    Module["wasmBinary"] = require("fs").readFileSync(require("path").join(__dirname, "otlak.wasm"));
    var args = process.argv.slice(2);
    Module["otlakBench"] = args[0] || "burst";
    Module["otlakBenchFrames"] = args[1] === undefined ? 0 : Number(args[1]);
    Module["otlakBenchDone"] = function (line, error) {
      if (error) process.exitCode = 1;
    };
    return;
  }

  // ---- messages to the page: collected during a task, sent as one batch after it ----
  var outbox = [], outTransfer = [], flushQueued = false;
  function tell(msg, transfer) {
    outbox.push(msg);
    if (transfer) outTransfer.push.apply(outTransfer, transfer);
    if (flushQueued) return;
    flushQueued = true;
    Promise.resolve().then(function () {
      flushQueued = false;
      var msgs = outbox, moved = outTransfer;
      outbox = [];
      outTransfer = [];
      if (inWorker) self.postMessage(msgs, moved);
      else Module["otlakHost"](msgs);
    });
  }
  // Times go over as the epoch's milliseconds: a worker's clock starts at its own creation.
  function now() { return performance.timeOrigin + performance.now(); }
  function notify(kind, text) { tell({ t: "notice", kind: kind, text: text }); }

  var canvas = Module["canvas"];  // an OffscreenCanvas in the worker, the page's canvas on the page
  if (inWorker) {
    Module["print"] = function (text) { tell({ t: "print", text: text }); };
    Module["printErr"] = function (text) { tell({ t: "printErr", text: text }); };
    Module["onAbort"] = function (what) { tell({ t: "fatal", message: "The game stopped with an error: " + what }); };
  }
  canvas.addEventListener("webglcontextlost", function (e) {
    e.preventDefault();
    notify("notice", "The graphics context was lost; reload the page to go on.");
  });

  // The page's query: ?level=, ?aa=1, ?autoplay=1&steps=N, ?bench=, ?stats=1, ?offscreen=0.
  var params = new URLSearchParams(Module["otlakSearch"] || "");
  Module["otlakLevel"] = params.get("level") || "boot";
  // Multisampling only when asked (?aa=1): at phone pixel densities edges are fine without it, and
  // software WebGL (headless Chromium's SwiftShader) loses a fifth of its frame rate to it.
  Module["otlakAntialias"] = params.get("aa") === "1";
  // ?autoplay=1[&steps=N]: the autoplay bot plays instead of the page's input; with steps, each
  // animation frame runs N game frames of 1/60 s (N from 1 to 240), for long sessions in less time.
  Module["otlakAutoplay"] = params.get("autoplay") === "1";
  Module["otlakAutoplaySteps"] = 0;
  if (Module["otlakAutoplay"] && params.get("steps") !== null) {
    var steps = params.get("steps");
    if (/^[0-9]+$/.test(steps) && Number(steps) >= 1 && Number(steps) <= 240) {
      Module["otlakAutoplaySteps"] = Number(steps);
    } else {
      console.error("otlak: ?steps= must be a whole number from 1 to 240, found \"" + steps +
        "\"; the bot plays at the browser's frame time");
    }
  }
  // ?bench=burst|idle[&frames=N]: the benchmark instead of the game; the page shows its RESULT line.
  if (params.get("bench") !== null) {
    Module["otlakBench"] = params.get("bench") || "?";
    Module["otlakBenchFrames"] = params.get("frames") === null ? 0 : Number(params.get("frames"));
    Module["otlakBenchDone"] = function (line, error) { tell({ t: "bench", line: line, error: error }); };
  }
  // ?offscreen=0: the worker acts as one of a browser that offers no WebGL 2 on an OffscreenCanvas
  // (Safari before 17), so that the page's own path can be tested.
  if (inWorker && params.get("offscreen") === "0") {
    var getContext = OffscreenCanvas.prototype.getContext;
    OffscreenCanvas.prototype.getContext = function (kind, attrs) {
      return kind === "webgl2" ? null : getContext.call(this, kind, attrs);
    };
  }

  // ---- saved settings: the IDBFS folder, loaded from IndexedDB before main runs ----
  Module["otlakStorageOk"] = false;
  var storageError = "";
  Module["preRun"] = Module["preRun"] || [];
  Module["preRun"].push(function () {
    FS.mkdir(STORAGE_DIR);
    try {
      FS.mount(IDBFS, {}, STORAGE_DIR);
    } catch (e) {
      storageError = String(e);
      return;
    }
    addRunDependency("otlak-storage");
    var settled = false;
    function done(err) {
      if (settled) return;
      settled = true;
      Module["otlakStorageOk"] = !err;
      if (err) storageError = String(err && err.message ? err.message : err);
      removeRunDependency("otlak-storage");
    }
    var timer = setTimeout(function () { done("IndexedDB did not answer"); }, STORAGE_WAIT_MS);
    try {
      // The page's view counts: a page without IndexedDB (storage blocked) keeps nothing.
      if (typeof indexedDB === "undefined" || Module["otlakNoStorage"]) throw new Error("IndexedDB is not available");
      FS.syncfs(true, function (err) { clearTimeout(timer); done(err); });
    } catch (e) {
      clearTimeout(timer);
      done(e);
    }
  });

  // Commits of the settings store land here (C++: WebSettingsStore); overlapping ones coalesce.
  var sync = { requested: 0, done: 0, failed: 0, running: false, again: false, lastError: "", waiters: [] };
  // IDBFS copies a file when its time stamp (milliseconds) differs from the stored one: a second
  // commit within the same millisecond would be missed, and a copy of only one of settings.db and
  // its -wal file would pair files of two different commits. So every copy stamps every file of
  // the folder with a fresh, strictly increasing time, and both always go together.
  var lastStamp = 0;
  function stampFiles() {
    lastStamp = Math.max(Date.now(), lastStamp + 1);
    FS.readdir(STORAGE_DIR).forEach(function (name) {
      var p = STORAGE_DIR + "/" + name;
      if (name !== "." && name !== ".." && FS.isFile(FS.stat(p).mode)) FS.utime(p, lastStamp, lastStamp);
    });
  }
  function runSync() {
    sync.running = true;
    try {
      stampFiles();
    } catch (e) {
      console.error("otlak: could not stamp the saved files: " + e);
    }
    FS.syncfs(false, function (err) {
      sync.running = false;
      if (err) {
        sync.failed++;
        sync.lastError = String(err && err.message ? err.message : err);
        console.error("otlak: saving to IndexedDB failed: " + sync.lastError);
        if (sync.failed === 1) {
          notify("storage", "Saving to this browser's storage failed (" + sync.lastError + "): " +
            "progress from now on may not be kept.");
        }
      } else {
        sync.done++;
      }
      if (sync.again) {
        sync.again = false;
        runSync();
        return;
      }
      var waiting = sync.waiters.splice(0);
      waiting.forEach(function (fn) { fn(); });
      sendStatus();  // a hidden page draws no frames, and the page waits to hear of this copy
    });
  }
  Module["otlakSync"] = function () {
    if (!Module["otlakStorageOk"]) return;
    sync.requested++;
    if (sync.running) {
      sync.again = true;
      return;
    }
    runSync();
  };

  // ---- what the game tells the page ----
  var started = false;  // main has built the game: the C functions below may be called
  var startedAt = 0, firstFrameAt = 0;
  Module["otlakStarted"] = function (persistent, gl) {
    started = true;
    startedAt = now();
    if (!persistent) {
      notify("storage", "Saving is not available in this browser window (private mode or storage blocked): " +
        "you can play, but progress will not be kept.");
    }
    tell({ t: "ready", persistent: persistent, gl: gl, where: inWorker ? "worker" : "page" });
    sendStatus();
  };
  // No WebGL 2 on the worker's OffscreenCanvas: the page runs the game itself instead.
  Module["otlakFailed"] = function (message, noWebGl) {
    tell(inWorker && noWebGl ? { t: "nogl", message: message } : { t: "fatal", message: message });
  };
  Module["otlakFirstFrame"] = function () { firstFrameAt = now(); };
  Module["otlakVibrate"] = function (ms) { tell({ t: "vibrate", ms: ms }); };
  Module["otlakAudio"] = function (op) { tell({ t: "audio", op: op }, op.samples ? [op.samples.buffer] : null); };

  function str(ptr) { return UTF8ToString(ptr); }
  // Every frame, so the game's part goes as its JSON text: the page reads it only when asked.
  function sendStatus() {
    if (!started) return;
    tell({ t: "status", game: str(Module["_otlak_web_status"]()), status: {
      where: inWorker ? "worker" : "page",
      storageOk: Module["otlakStorageOk"],
      storageError: storageError,
      sync: { requested: sync.requested, done: sync.done, failed: sync.failed, pending: sync.running || sync.again },
      startedAt: startedAt,
      firstFrameAt: firstFrameAt,
      mainAt: performance.timeOrigin + Module["otlakMainAt"],
      heapBytes: HEAP8.length,
    } });
  }

  // After every frame: the status, and with ?stats=1 the frame time and the game's work per frame
  // twice a second.
  var showStats = params.get("stats") === "1";
  var last = -1, sum = 0, max = 0, n = 0, shownAt = performance.now();
  Module["postMainLoop"] = function () {
    sendStatus();
    if (!showStats) return;
    var t = performance.now();
    if (last >= 0) {
      var dt = t - last;
      sum += dt;
      max = Math.max(max, dt);
      n++;
    }
    last = t;
    if (t - shownAt >= 500 && n > 0) {
      var w = JSON.parse(str(Module["_otlak_web_take_stats"]()));
      tell({ t: "stats", stats: { frameMs: sum / n, frameMaxMs: max, workMs: w.workMs, workMaxMs: w.workMaxMs, frames: w.frames } });
      sum = 0; max = 0; n = 0; shownAt = t;
    }
  };

  // ---- what the page asks ----
  // The test hooks' calls (and bug reports from the console), answered by id.
  var calls = {
    dump: function () { return started ? JSON.parse(str(Module["_otlak_web_dump"]())) : null; },
    loadLevelJson: function (level, name) {
      return Module["ccall"]("otlak_web_load_level_json", "string", ["string", "string"],
        [typeof level === "string" ? level : JSON.stringify(level), name || "fixture"]);
    },
    // A fixture asset (animator, template) for levels loaded with loadLevelJson: /assets/<rel>.
    writeAsset: function (rel, text) {
      if (!/^[A-Za-z0-9_-]+(\/[A-Za-z0-9_-]+)*\.json$/.test(rel)) throw new Error("not an asset path: " + rel);
      FS.mkdirTree(("/assets/" + rel).replace(/\/[^/]*$/, ""));
      FS.writeFile("/assets/" + rel, typeof text === "string" ? text : JSON.stringify(text));
    },
    setInt: function (key, value) { Module["ccall"]("otlak_web_set_int", null, ["string", "number"], [key, value]); },
    getInt: function (key, def) { return Module["ccall"]("otlak_web_get_int", "number", ["string", "number"], [key, def || 0]); },
  };
  var commands = {
    size: function (m) {
      if (canvas.width !== m.width) canvas.width = m.width;
      if (canvas.height !== m.height) canvas.height = m.height;
    },
    pointer: function (m) { Module["_otlak_web_pointer"](m.kind, m.x, m.y); },
    key: function (m) { Module["_otlak_web_key"](m.key); },
    blur: function () { Module["_otlak_web_focus_lost"](); },
    // The page has made its AudioContext (at the first touch or key): the game may sound now.
    audio: function () { Module["_otlak_web_open_audio"](); },
    visible: function (m) {
      Module["_otlak_web_visible"](m.visible ? 1 : 0);
      sendStatus();
    },
    // Before the page goes away on purpose (an update's reload): pause, commit the settings and
    // answer once every copy to IndexedDB has finished.
    flush: function (m) {
      Module["_otlak_web_visible"](0);
      var done = function () { tell({ t: "flushed", id: m.id }); };
      if (sync.running || sync.again) sync.waiters.push(done);
      else done();
    },
    call: function (m) {
      try {
        if (!started) throw new Error("the game has not started");
        tell({ t: "reply", id: m.id, value: calls[m.fn].apply(null, m.args) });
      } catch (e) {
        tell({ t: "reply", id: m.id, error: String(e && e.message ? e.message : e) });
      }
      sendStatus();  // the page's status() shows the call's effect (a change not yet saved) at once
    },
  };
  // The page sends nothing before "ready" but the canvas size (and a size may come at any time).
  Module["otlakCommand"] = function (msgs) {
    msgs.forEach(function (m) {
      if (commands[m.t] && (started || m.t === "size" || m.t === "call")) commands[m.t](m);
    });
  };
  if (inWorker) self.onmessage = function (e) { Module["otlakCommand"](e.data); };
})();
