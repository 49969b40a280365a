// The page side of the web build, bundled into otlak.js (--pre-js): saved settings on IndexedDB
// (IDBFS), the canvas size, pointer and key input, visibility, and the hooks the browser test reads.
// The page (web/index.html) defines Module first with its message callbacks.
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency, UTF8ToString, process, require, __dirname */

(function () {
  "use strict";
  var STORAGE_DIR = "/otlak";
  var STORAGE_WAIT_MS = 4000;  // IndexedDB that never answers (some private modes): go on without it

  // Under Node (tools/bench-web): `node otlak.js burst|idle [FRAMES]`, run in the folder of
  // otlak.data, runs that benchmark, no page.
  if (typeof window === "undefined") {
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

  Module["canvas"] = Module["canvas"] || document.getElementById("canvas");
  var canvas = Module["canvas"];
  var params = new URLSearchParams(window.location.search);
  Module["otlakLevel"] = params.get("level") || Module["otlakLevel"] || "boot";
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
  Module["otlakStorageOk"] = false;
  Module["otlakStorageError"] = "";
  // ?bench=burst|idle[&frames=N]: the benchmark instead of the game; its RESULT line goes to the
  // console and onto the page (#bench-result, window.otlakBenchResult).
  if (params.get("bench") !== null) {
    Module["otlakBench"] = params.get("bench") || "?";
    Module["otlakBenchFrames"] = params.get("frames") === null ? 0 : Number(params.get("frames"));
    Module["otlakBenchDone"] = function (line, error) {
      window.otlakBenchResult = { line: line, error: error };
      var out = document.createElement("pre");
      out.id = "bench-result";
      out.style.cssText = "position:fixed;left:0;top:0;margin:8px;white-space:pre-wrap;z-index:4";
      out.textContent = error ? line + (line ? "\n" : "") + "otlak: " + error : line;
      document.body.appendChild(out);
      var loading = document.getElementById("loading");
      if (loading) loading.style.display = "none";
    };
  }

  function notify(kind, text) {
    if (Module["otlakNotice"]) Module["otlakNotice"](kind, text);
  }

  // ---- canvas size: the visible viewport inside the safe area, times the device pixel ratio ----
  function fitCanvas() {
    var stage = canvas.parentElement;
    var style = window.getComputedStyle(stage);
    var w = stage.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    var h = stage.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    if (window.visualViewport) h = Math.min(h, window.visualViewport.height);
    // The whole stage, portrait or landscape: the HUD has a layout for each.
    var cssW = Math.max(1, Math.floor(w));
    var cssH = Math.max(1, Math.floor(h));
    canvas.style.width = cssW + "px";
    canvas.style.height = cssH + "px";
    var dpr = Math.min(window.devicePixelRatio || 1, 3);
    var pw = Math.max(1, Math.round(cssW * dpr));
    var ph = Math.max(1, Math.round(cssH * dpr));
    if (canvas.width !== pw) canvas.width = pw;
    if (canvas.height !== ph) canvas.height = ph;
  }
  fitCanvas();
  window.addEventListener("resize", fitCanvas);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", fitCanvas);
  if (window.ResizeObserver) new ResizeObserver(fitCanvas).observe(canvas.parentElement);

  // ---- saved settings: the IDBFS folder, loaded from IndexedDB before main runs ----
  Module["preRun"] = Module["preRun"] || [];
  Module["preRun"].push(function () {
    FS.mkdir(STORAGE_DIR);
    try {
      FS.mount(IDBFS, {}, STORAGE_DIR);
    } catch (e) {
      Module["otlakStorageError"] = String(e);
      return;
    }
    addRunDependency("otlak-storage");
    var settled = false;
    function done(err) {
      if (settled) return;
      settled = true;
      Module["otlakStorageOk"] = !err;
      if (err) Module["otlakStorageError"] = String(err && err.message ? err.message : err);
      removeRunDependency("otlak-storage");
    }
    var timer = setTimeout(function () { done("IndexedDB did not answer"); }, STORAGE_WAIT_MS);
    try {
      if (!window.indexedDB) throw new Error("IndexedDB is not available");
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

  // Before the page goes away on purpose (an update's reload): pause, commit the settings and call
  // `done` once every copy to IndexedDB has finished.
  Module["otlakFlush"] = function (done) {
    if (started) Module["_otlak_web_visible"](0);
    if (sync.running || sync.again) sync.waiters.push(done);
    else done();
  };

  // ---- after main: input, visibility, test hooks ----
  var started = false;  // main has built the game: the C functions below may be called
  Module["otlakStarted"] = function (persistent, gl) {
    started = true;
    attachInput();
    attachVisibility();
    if (params.get("stats") === "1") showStats();
    if (!persistent) {
      notify("storage", "Saving is not available in this browser window (private mode or storage blocked): " +
        "you can play, but progress will not be kept.");
    } else if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (granted) {
        Module["otlakPersistGranted"] = granted;
      }, function () { Module["otlakPersistGranted"] = false; });
    }
    Module["otlakStartedAt"] = performance.now();
    if (Module["otlakReady"]) Module["otlakReady"](persistent, gl);
  };
  Module["otlakFailed"] = function (message) {
    notify("fatal", message);
  };

  function toCanvas(e) {
    var r = canvas.getBoundingClientRect();
    return [
      (e.clientX - r.left) * (canvas.width / Math.max(1, r.width)),
      (e.clientY - r.top) * (canvas.height / Math.max(1, r.height)),
    ];
  }

  function attachInput() {
    // The first finger (or the mouse's main button) steers until it lifts; other fingers are not
    // passed on. Listened for on the whole page: a drag may start on the letterbox bars too
    // (positions there are outside the canvas, which the floating stick does not mind).
    var active = null;  // pointerId of the finger that steers
    // The sound device is made at the end of the first touch (or at a key), inside that event:
    // before it the browser would keep it silent anyway, and making it at the start held up the
    // page. A touch's pointerup is what lets a page sound (its pointerdown does not), so the
    // context starts running at once.
    var audioOpen = false;
    function openAudio() {
      if (audioOpen) return;
      audioOpen = true;
      Module["_otlak_web_open_audio"]();
    }
    function send(kind, e) {
      var p = toCanvas(e);
      Module["_otlak_web_pointer"](kind, p[0], p[1]);
    }
    function onPage(e) {
      return !(e.target && e.target.closest && e.target.closest("button, a, #notice, #fatal"));
    }
    window.addEventListener("pointerdown", function (e) {
      if (active !== null || !onPage(e)) return;
      if (e.pointerType === "mouse" && e.button !== 0) return;
      active = e.pointerId;
      try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* already released */ }
      send(0, e);
      e.preventDefault();
    });
    window.addEventListener("pointermove", function (e) {
      if (e.pointerId === active || (active === null && e.pointerType === "mouse")) send(1, e);
    });
    function end(kind) {
      return function (e) {
        if (e.pointerId !== active) return;
        active = null;
        send(kind, e);
      };
    }
    window.addEventListener("pointerup", function (e) {
      if (onPage(e)) openAudio();
    });
    window.addEventListener("pointerup", end(2));
    window.addEventListener("pointercancel", end(3));
    canvas.addEventListener("lostpointercapture", end(3));
    window.addEventListener("contextmenu", function (e) { e.preventDefault(); });
    window.addEventListener("blur", function () {
      active = null;
      Module["_otlak_web_focus_lost"]();
    });
    var keys = { Delete: 0, s: 1, S: 1, a: 2, A: 2 };
    window.addEventListener("keydown", function (e) {
      if (e.repeat || !(e.key in keys)) return;
      openAudio();
      Module["_otlak_web_key"](keys[e.key]);
    });
  }

  // ---- the screen stays on while the game runs and is visible ----
  var wake = { state: navigator.wakeLock ? "off" : "unsupported", error: "", lock: null, asking: false };
  function holdWake(want) {
    if (!navigator.wakeLock) return;
    if (!want) {
      if (wake.lock) wake.lock.release().catch(function () { /* already gone */ });
      wake.lock = null;
      if (wake.state === "held") wake.state = "released";
      return;
    }
    if (wake.lock || wake.asking) return;
    wake.asking = true;
    navigator.wakeLock.request("screen").then(function (lock) {
      wake.asking = false;
      if (document.visibilityState !== "visible") {
        lock.release().catch(function () { /* already gone */ });
        return;
      }
      wake.lock = lock;
      wake.state = "held";
      // The browser lets go by itself when the page is hidden; asked for again when shown.
      lock.addEventListener("release", function () {
        if (wake.lock === lock) wake.lock = null;
        wake.state = "released";
      });
    }, function (e) {
      wake.asking = false;
      wake.state = "refused";
      wake.error = String(e && e.message ? e.message : e);
    });
  }

  function attachVisibility() {
    function update() {
      var visible = document.visibilityState === "visible";
      Module["_otlak_web_visible"](visible ? 1 : 0);
      holdWake(visible);
    }
    document.addEventListener("visibilitychange", update);
    // Closing the tab or leaving the page: the last chance to commit and copy to IndexedDB.
    window.addEventListener("pagehide", function () {
      Module["_otlak_web_visible"](0);
      holdWake(false);
    });
    window.addEventListener("pageshow", update);
    update();
  }

  // ---- ?stats=1: frame time and the game's work per frame, twice a second, at the left edge
  // halfway down: the HUD's counters run along the top and the bottom in both layouts ----
  function showStats() {
    var box = document.createElement("div");
    box.id = "stats";
    box.style.cssText = "position:fixed;left:calc(env(safe-area-inset-left) + 4px);top:50%;transform:translateY(-50%);" +
      "z-index:2;padding:3px 6px;border-radius:4px;background:rgba(0,0,0,0.6);color:#fff;" +
      "font:12px/1.3 ui-monospace,monospace;white-space:pre;pointer-events:none";
    document.body.appendChild(box);
    var last = -1, sum = 0, max = 0, n = 0, shownAt = performance.now();
    function tick(now) {
      if (last >= 0 && document.visibilityState === "visible") {
        var dt = now - last;
        sum += dt;
        max = Math.max(max, dt);
        n++;
      }
      last = now;
      if (now - shownAt >= 500 && n > 0) {
        var w = JSON.parse(str(Module["_otlak_web_take_stats"]()));
        box.textContent = "frame " + (sum / n).toFixed(1) + " ms (max " + max.toFixed(1) + ", " + (1000 * n / sum).toFixed(0) + "/s)\n" +
          "work  " + w.workMs.toFixed(1) + " ms (max " + w.workMaxMs.toFixed(1) + ")";
        Module["otlakStats"] = { frameMs: sum / n, frameMaxMs: max, workMs: w.workMs, workMaxMs: w.workMaxMs, frames: w.frames };
        sum = 0; max = 0; n = 0; shownAt = now;
      }
      window.requestAnimationFrame(tick);
    }
    window.requestAnimationFrame(tick);
  }

  // ---- hooks for the browser test and for bug reports from the console ----
  function str(ptr) { return UTF8ToString(ptr); }
  // Each returns null (or throws, for changes) until the game has started.
  function need() {
    if (!started) throw new Error("the game has not started");
  }
  window.otlakDump = function () { return started ? JSON.parse(str(Module["_otlak_web_dump"]())) : null; };
  window.otlak = {
    dump: window.otlakDump,
    status: function () {
      if (!started) return null;
      var s = JSON.parse(str(Module["_otlak_web_status"]()));
      if (s) {
        s.storageOk = Module["otlakStorageOk"];
        s.storageError = Module["otlakStorageError"];
        s.sync = { requested: sync.requested, done: sync.done, failed: sync.failed, pending: sync.running || sync.again };
        s.persistGranted = Module["otlakPersistGranted"];
        s.startedAt = Module["otlakStartedAt"];
        s.firstFrameAt = Module["otlakFirstFrameAt"];
        s.mainAt = Module["otlakMainAt"];
        s.wakeLock = { state: wake.state, error: wake.error };
        s.stats = Module["otlakStats"] || null;
      }
      return s;
    },
    loadLevelJson: function (level, name) {
      need();
      return Module["ccall"]("otlak_web_load_level_json", "string", ["string", "string"],
        [typeof level === "string" ? level : JSON.stringify(level), name || "fixture"]);
    },
    // A fixture asset (animator, template) for levels loaded with loadLevelJson: /assets/<rel>.
    writeAsset: function (rel, text) {
      if (!/^[A-Za-z0-9_-]+(\/[A-Za-z0-9_-]+)*\.json$/.test(rel)) throw new Error("not an asset path: " + rel);
      var dir = ("/assets/" + rel).replace(/\/[^/]*$/, "");
      FS.mkdirTree(dir);
      FS.writeFile("/assets/" + rel, typeof text === "string" ? text : JSON.stringify(text));
    },
    setInt: function (key, value) { need(); Module["ccall"]("otlak_web_set_int", null, ["string", "number"], [key, value]); },
    getInt: function (key, def) { need(); return Module["ccall"]("otlak_web_get_int", "number", ["string", "number"], [key, def || 0]); },
  };
})();
