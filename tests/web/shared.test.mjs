// What the web build must do in every browser engine, run in each of engines.mjs (Chromium and
// Firefox ESR): it starts and draws with the canvas laid out once and for all before any script,
// turns with the phone, a touch drag steers the farmer, saves survive a reload, a second visit
// starts without a network, a new build waits for a tap and keeps the saves, a first visit never
// offers an update, and a browser that cannot compile the code is told which browsers can.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { engines, phonePage } from "./engines.mjs";
import {
  decodePng, dump, frames, loadFarm, objectAt, palette, root, serve, settled, siteBuilt, siteDir, status, waitFor,
} from "./support.mjs";

// Generous: installing fetches every file again, slow on a machine loaded with other builds.
const LONG = 60000;

const drawing = () => window.otlak && window.otlak.status() && window.otlak.status().frames;

async function open(browser, url, { frames: n = 1, ...size } = {}) {
  const { context, page } = await phonePage(browser, size);
  await page.goto(url);
  await waitFor(page, (k) => window.otlak && window.otlak.status() && window.otlak.status().frames >= k, n, LONG);
  return { context, page };
}

async function workerReady(page) {
  await waitFor(page, () => navigator.serviceWorker.controller !== null &&
    navigator.serviceWorker.controller.state === "activated", null, LONG);
}

// The canvas's place on the page, and the drawing buffer the game draws in (in a worker, the
// OffscreenCanvas's).
const canvasBox = (page) => page.evaluate(() => {
  const r = document.getElementById("canvas").getBoundingClientRect();
  return { box: [r.left, r.top, r.width, r.height], buffer: window.otlak.status().buffer };
});


// Runs `body({ dir, own, context, page })` on the site as `tools/serve-web --dist` writes it for a
// static host, served on its own (a copy the test may change, as a new build, or take off the
// network), with the game started and its worker ready in a fresh context.
async function onOwnSite(browser, body) {
  const dir = mkdtempSync(path.join(os.tmpdir(), "otlak-site-"));
  execFileSync(path.join(root, "tools", "serve-web"), ["--site", siteDir, "--dist", dir], { stdio: "pipe" });
  assert.ok(existsSync(path.join(dir, "DEPLOY.md")), "the host's instructions are in the folder");
  let own, context;
  try {
    own = await serve(dir);
    const opened = await open(browser, own.url);
    context = opened.context;
    await workerReady(opened.page);
    await body({ dir, own, context, page: opened.page });
  } finally {
    await context?.close();
    await own?.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

// Before any script of the page: where the canvas is laid out, and every layout shift from then on
// (an engine without the layout-shift entries, Firefox, reports null).
function watchLayout() {
  const seen = window.otlakLayout = { shifts: null, first: null };
  if (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes.includes("layout-shift")) {
    seen.shifts = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) seen.shifts.push({ value: e.value, at: e.startTime });
    }).observe({ type: "layout-shift", buffered: true });
  }
  document.addEventListener("DOMContentLoaded", () => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    seen.first = [r.left, r.top, r.width, r.height];
  });
}

// A first visit on a machine too busy to keep up: the page hears that the new worker is installed
// only after that worker has already claimed it, and still sees it as "installed" then.
function forceInstallRace() {
  const race = window.otlakRace = { installed: 0, late: 0 };
  const listen = ServiceWorker.prototype.addEventListener;
  ServiceWorker.prototype.addEventListener = function (type, fn, options) {
    if (type !== "statechange") return listen.call(this, type, fn, options);
    const worker = this;
    return listen.call(this, type, function (e) {
      if (worker.state !== "installed" || navigator.serviceWorker.controller) return fn.call(this, e);
      navigator.serviceWorker.addEventListener("controllerchange", () => {
        race.late++;
        Object.defineProperty(worker, "state", { configurable: true, get: () => "installed" });
        try { fn.call(worker, e); } finally { delete worker.state; }
      }, { once: true });
    }, options);
  };
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function (...args) {
    return register.apply(this, args).then((reg) => {
      reg.addEventListener("updatefound", () => {
        const w = reg.installing;
        if (w) listen.call(w, "statechange", () => { if (w.state === "installed") race.installed++; });
      });
      return reg;
    });
  };
}

for (const engine of engines) {
  const skip = engine.skip || (!siteBuilt() && `no web build in ${siteDir} (tools/serve-web --build-only)`);
  describe(`the game in ${engine.name}`, { skip }, () => {
    const env = {};
    before(async () => {
      env.server = await serve();
      env.browser = await engine.launch();
    });
    after(async () => {
      await env.browser?.close();
      await env.server?.close();
    });

    test("starts and draws the farm with the canvas laid out before any script, turns with the phone, " +
         "and a touch drag steers the farmer", async (t) => {
      const { context, page } = await phonePage(env.browser);
      await page.evaluateOnNewDocument(watchLayout);
      await page.goto(env.server.url);
      await waitFor(page, () => window.otlak && window.otlak.status() && window.otlak.status().frames >= 3, null, LONG);
      const s = await status(page);
      assert.ok(["boot", "level1", "level2"].includes(s.level), `boot, then the saved level: ${s.level}`);
      assert.equal(s.persistent, true, "IndexedDB is there, so saves are kept");
      assert.equal(s.where, "worker", "the game runs off the page's main thread");
      assert.equal(await page.$eval("#fatal", (e) => getComputedStyle(e).display), "none");

      // The canvas had its final place and size before the game's script ran; the drawing buffer
      // follows the viewport and the pixel ratio.
      const layout = await page.evaluate(() => window.otlakLayout);
      const now = await canvasBox(page);
      assert.deepEqual(layout.first, [0, 0, 540, 960], "laid out by the page's CSS alone");
      assert.deepEqual(now, { box: [0, 0, 540, 960], buffer: [540, 960] });
      if (layout.shifts) {
        const cls = layout.shifts.reduce((sum, e) => sum + e.value, 0);
        t.diagnostic(`${engine.name}: cumulative layout shift ${cls.toFixed(4)} over ${layout.shifts.length} shifts`);
        console.log(`${engine.name}: cumulative layout shift ${cls.toFixed(4)} (${layout.shifts.length} shifts) to the first frame`);
        const paint = await page.evaluate(() => {
          const p = performance.getEntriesByType("paint").find((e) => e.name === "first-paint");
          return p ? p.startTime : 0;
        });
        assert.deepEqual(layout.shifts.filter((e) => e.at >= paint), [], "no layout shift after the first paint");
      }

      // Turned to landscape and back: the canvas and its drawing buffer follow at once.
      await page.setViewport({ width: 960, height: 540, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
      await waitFor(page, (size) => window.otlak.status().buffer.join() === size, "960,540");
      await frames(page, 3);
      await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
      await waitFor(page, (size) => window.otlak.status().buffer.join() === size, "540,960");

      await loadFarm(page);
      const png = decodePng(Buffer.from(await page.screenshot({ type: "png", clip: { x: 0, y: 0, width: 540, height: 960 } })));
      assert.deepEqual([png.width, png.height], [540, 960]);
      const colours = palette(png);
      assert.ok(colours.length >= 3, `sky, field and farmer should be drawn; saw ${colours.length} colours`);
      assert.ok(colours.some(([key]) => ((key >> 4) & 15) > ((key >> 8) & 15) + 2), "the green field should be on screen");

      // Up the screen is +z on the ground for this camera.
      const before = objectAt(await dump(page), "/farmer").position;
      const finger = await engine.finger(page);
      await finger.down(270, 700);
      await frames(page, 2);
      for (let i = 1; i <= 10; i++) {
        await finger.move(270, 700 - 20 * i);
        await frames(page, 1);
      }
      await frames(page, 40);
      await finger.up();
      await frames(page, 2);
      const d = await dump(page);
      const moved = objectAt(d, "/farmer").position;
      assert.ok(moved[2] - before[2] > 1.0, `the farmer should run up the field: z ${before[2]} -> ${moved[2]}`);
      assert.ok(Math.abs(moved[0] - before[0]) < 0.5, `a straight drag keeps x: ${before[0]} -> ${moved[0]}`);
      // Released: he stops.
      await frames(page, 10);
      const stopped = objectAt(await dump(page), "/farmer").position;
      await frames(page, 10);
      assert.deepEqual(objectAt(await dump(page), "/farmer").position, stopped);
      assert.deepEqual(d.log.filter((e) => e.level === "error").map((e) => e.text)
        .filter((x) => !x.includes('level "level1"')), []);
      assert.deepEqual(page.otlakErrors, []);
      await context.close();
    });

    test("saved money survives a reload and a closed tab", async () => {
      const { context, page } = await open(env.browser, env.server.url);
      await page.evaluate(() => window.otlak.setInt("Money", 4321));
      await settled(page);  // committed within the interval, then copied to IndexedDB
      await page.reload();
      await waitFor(page, drawing, null, LONG);
      assert.equal((await dump(page)).gameData.Money, 4321);

      await page.close();
      const again = await context.newPage();
      again.otlakPuppeteer = true;
      await again.goto(env.server.url);
      await waitFor(again, drawing, null, LONG);
      assert.equal((await dump(again)).gameData.Money, 4321);
      await context.close();
    });

    test("with the server gone, a second visit starts from the worker's cache and the saves are there", async () => {
      await onOwnSite(env.browser, async ({ own, context, page }) => {
        await page.evaluate(() => window.otlak.setInt("Money", 2468));
        await settled(page);
        await own.close();

        const again = await context.newPage();
        again.otlakPuppeteer = true;
        await again.goto(own.url + "?stats=0");
        await waitFor(again, () => window.otlak && window.otlak.status() && window.otlak.status().frames > 2, null, LONG);
        assert.equal((await dump(again)).gameData.Money, 2468);
        assert.equal(await again.$eval("#fatal", (e) => getComputedStyle(e).display), "none");
      });
    });

    test("a new build waits for a tap, then replaces the cache and keeps the saves", async () => {
      await onOwnSite(env.browser, async ({ dir, page }) => {
        const [oldCache] = await page.evaluate(() => caches.keys());
        assert.match(oldCache, /^otlak-[0-9a-f]{16}$/);
        const shown = () => page.$eval("#update", (e) => getComputedStyle(e).display !== "none");
        assert.equal(await shown(), false, "no update offered for the running build");

        // A deploy: a worker of another build (its cache name is what differs).
        const sw = path.join(dir, "sw.js");
        writeFileSync(sw, readFileSync(sw, "utf8").replace(oldCache, "otlak-0000000000000002"));
        rmSync(sw + ".br", { force: true });
        rmSync(sw + ".gz", { force: true });
        await page.evaluate(() => window.otlak.setInt("Money", 1357));  // not yet copied: the tap must save it
        await page.evaluate(() => window.otlakShell.checkForUpdate());
        await waitFor(page, () => getComputedStyle(document.getElementById("update")).display !== "none", null, LONG);
        assert.equal((await status(page)).frames > 0, true, "the game goes on while the update waits");

        await page.evaluate(() => { window.beforeUpdate = true; });
        await page.click("#update");
        await waitFor(page, () => !window.beforeUpdate && window.otlak && window.otlak.status() &&
          window.otlak.status().frames > 0, null, LONG);
        assert.deepEqual(await page.evaluate(() => caches.keys()), ["otlak-0000000000000002"]);
        assert.equal((await dump(page)).gameData.Money, 1357);
        assert.equal(await shown(), false);
      });
    });

    test("a first visit never offers an update, even when the page hears of its worker late", async () => {
      const { context, page } = await phonePage(env.browser);
      await page.evaluateOnNewDocument(forceInstallRace);
      await page.goto(env.server.url);
      await waitFor(page, drawing, null, LONG);
      await workerReady(page);
      await frames(page, 10);
      const race = await page.evaluate(() => window.otlakRace);
      assert.equal(race.installed, 1, "the worker was installed during this visit");
      assert.equal(await page.evaluate(() => window.otlakShell.updateWaiting), false);
      assert.equal(await page.$eval("#update", (e) => getComputedStyle(e).display), "none");
      await context.close();
    });

    test("a browser that cannot compile the game's code is told which browsers run it", async () => {
      const { context, page } = await phonePage(env.browser);
      await page.evaluateOnNewDocument(() => {
        // What an older engine does with an instruction it does not know.
        const refuse = () => Promise.reject(new WebAssembly.CompileError("invalid opcode 0xfd"));
        WebAssembly.compileStreaming = refuse;
        WebAssembly.compile = refuse;
      });
      await page.goto(env.server.url);
      await waitFor(page, () => getComputedStyle(document.getElementById("fatal")).display !== "none", null, LONG);
      assert.match(await page.$eval("#fatal", (e) => e.textContent),
        /cannot run the game's code \(invalid opcode 0xfd\)\. The game needs Chrome 95, Firefox 100 or Safari 16\.4/);
      assert.equal(await page.evaluate(() => (window.otlakDump ? window.otlakDump() : null)), null, "the game did not start");
      await context.close();
    });
  });
}
