// The web build as a phone app: precompressed files with their Content-Encoding from
// tools/serve-web, Chromium's installability check, starts without a network from the worker's
// cache with the saves kept, an update that keeps them too, the splash's progress, the screen wake
// lock, ?stats=1, and steering that only the first finger drives. Skips like browser.test.mjs.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import zlib from "node:zlib";

import {
  decodePng, dump, frames, launchProfile, loadFarm, objectAt, openGame, phoneContext, root, serve, settled, sharedBrowser,
  siteDir, skip, status,
} from "./support.mjs";

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on("error", reject);
  });
}

const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (b) => b };

// Generous: installing fetches every file again, slow on a machine loaded with other builds.
const LONG = 60000;

// Waits until the page is controlled by an activated worker (its cache is complete by then).
async function workerReady(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null &&
    navigator.serviceWorker.controller.state === "activated", null, { timeout: LONG });
}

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
    context = await phoneContext(browser);
    const page = await openGame(context, own.url);
    await workerReady(page);
    await body({ dir, own, context, page });
  } finally {
    await context?.close();
    await own?.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

describe("the web build as a phone app", { skip }, () => {
  const env = sharedBrowser();

  test("tools/serve-web sends the precompressed copies the browser accepts, with their type", async () => {
    const brotli = existsSync(path.join(siteDir, "otlak.wasm.br"));  // the build had the brotli tool
    const cases = [
      // [Accept-Encoding, expected Content-Encoding]
      ["br, gzip, deflate", brotli ? "br" : "gzip"],
      ["gzip", "gzip"],
      ["br;q=0, gzip", "gzip"],
      ["", undefined],
    ];
    const files = [["otlak.wasm", "application/wasm"], ["otlak.data", "application/octet-stream"],
      ["otlak.js", "text/javascript"], ["", "text/html"]];
    for (const [file, type] of files) {
      const raw = readFileSync(path.join(siteDir, file || "index.html"));
      for (const [accept, encoding] of cases) {
        const res = await get(env.server.url + file, accept ? { "Accept-Encoding": accept } : {});
        const what = `${file || "/"} with Accept-Encoding "${accept}"`;
        assert.equal(res.status, 200, what);
        assert.equal(res.headers["content-encoding"], encoding, what);
        assert.ok(res.headers["content-type"].startsWith(type), `${what}: type ${res.headers["content-type"]}`);
        assert.equal(res.headers.vary, "Accept-Encoding", what);
        assert.ok(decode[encoding](res.body).equals(raw), `${what}: the bytes of the build`);
        if (encoding) assert.ok(res.body.length < raw.length * 0.6, `${what}: ${res.body.length} of ${raw.length} bytes`);
      }
    }

    // And what Chromium itself was sent for the two big files.
    const context = await phoneContext(env.browser);
    const page = await context.newPage();
    const seen = {};
    page.on("response", async (r) => {
      const name = new URL(r.url()).pathname.slice(1);
      if (name === "otlak.wasm" || name === "otlak.data") seen[name] = (await r.allHeaders())["content-encoding"];
    });
    await page.goto(env.server.url);
    await page.waitForFunction(() => window.otlak && window.otlak.status() && window.otlak.status().frames > 0);
    assert.deepEqual(seen, { "otlak.wasm": brotli ? "br" : "gzip", "otlak.data": brotli ? "br" : "gzip" });
    await context.close();
  });

  test("tools/serve-web never lets a file rewritten within the second pass for the old one", async () => {
    // A deploy can replace sw.js in the same second a browser fetched it, and a worker's update
    // check revalidates by the date alone: that check must still get the new file.
    const dir = mkdtempSync(path.join(os.tmpdir(), "otlak-serve-"));
    for (const f of ["otlak.js", "otlak.wasm"]) writeFileSync(path.join(dir, f), f);
    const sw = path.join(dir, "sw.js");
    const now = () => new Date();
    writeFileSync(sw, "old");
    utimesSync(sw, now(), now());
    const own = await serve(dir);
    try {
      const first = await get(own.url + "sw.js");
      assert.equal(first.body.toString(), "old");
      assert.ok(first.headers.etag, "a tag");
      writeFileSync(sw, "new");
      utimesSync(sw, now(), now());
      const byDate = await get(own.url + "sw.js",
        first.headers["last-modified"] ? { "If-Modified-Since": first.headers["last-modified"] } : {});
      assert.equal(byDate.status, 200);
      assert.equal(byDate.body.toString(), "new");
      const byTag = await get(own.url + "sw.js", { "If-None-Match": first.headers.etag });
      assert.equal(byTag.status, 200);
      assert.equal(byTag.body.toString(), "new");
      // Unchanged, the tag still saves the download.
      const again = await get(own.url + "sw.js", { "If-None-Match": byTag.headers.etag });
      assert.equal(again.status, 304);
    } finally {
      await own.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test("the manifest and the worker pass Chromium's installability check", async () => {
    // A profile on disk: Chromium never offers to install from an incognito context.
    const profile = mkdtempSync(path.join(os.tmpdir(), "otlak-profile-"));
    const context = await launchProfile(profile);
    const page = await openGame(context, env.server.url);
    await workerReady(page);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const { errors, url } = await cdp.send("Page.getAppManifest");
    assert.deepEqual(errors, []);
    const manifest = await (await context.request.get(url)).json();
    assert.equal(manifest.display, "standalone");
    assert.equal(manifest.orientation, "portrait");
    assert.ok(manifest.name && manifest.short_name && manifest.theme_color && manifest.background_color);
    // Each icon is a real PNG of the size it claims; a maskable one is among them.
    for (const icon of manifest.icons) {
      const png = decodePng(await (await context.request.get(new URL(icon.src, url).href)).body());
      assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
    }
    assert.deepEqual(manifest.icons.map((i) => `${i.sizes} ${i.purpose}`).sort(),
      ["192x192 any", "512x512 any", "512x512 maskable"]);
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  });

  test("with the network cut, a second visit starts from the cache and the saves are there", async () => {
    await onOwnSite(env.browser, async ({ own, context, page }) => {
      await page.evaluate(() => window.otlak.setInt("Money", 2468));
      await settled(page);
      await own.close();
      await context.setOffline(true);

      const again = await context.newPage();
      const fromWorker = [];
      again.on("response", (r) => { if (r.fromServiceWorker()) fromWorker.push(new URL(r.url()).pathname); });
      await again.goto(own.url + "?stats=0");
      await again.waitForFunction(() => window.otlak && window.otlak.status() && window.otlak.status().frames > 2,
        null, { timeout: LONG });
      assert.equal((await dump(again)).gameData.Money, 2468);
      for (const f of ["/", "/otlak.js", "/otlak.wasm", "/otlak.data"]) assert.ok(fromWorker.includes(f), `${f} from the cache`);
      assert.equal(await again.locator("#fatal").isVisible(), false);
    });
  });

  test("a new build waits for a tap, then replaces the cache and keeps the saves", async () => {
    await onOwnSite(env.browser, async ({ dir, page }) => {
      const [oldCache] = await page.evaluate(() => caches.keys());
      assert.match(oldCache, /^otlak-[0-9a-f]{16}$/);
      assert.equal(await page.locator("#update").isVisible(), false, "no update offered for the running build");

      // A deploy: a worker of another build (its cache name is what differs).
      const sw = path.join(dir, "sw.js");
      writeFileSync(sw, readFileSync(sw, "utf8").replace(oldCache, "otlak-0000000000000002"));
      rmSync(sw + ".br", { force: true });
      rmSync(sw + ".gz", { force: true });
      await page.evaluate(() => window.otlak.setInt("Money", 1357));  // not yet copied: the tap must save it
      await page.evaluate(() => window.otlakShell.checkForUpdate());
      await page.locator("#update").waitFor({ state: "visible", timeout: LONG });
      assert.equal((await status(page)).frames > 0, true, "the game goes on while the update waits");

      await page.evaluate(() => { window.beforeUpdate = true; });
      await page.locator("#update").click();
      await page.waitForFunction(() => !window.beforeUpdate && window.otlak && window.otlak.status() &&
        window.otlak.status().frames > 0, null, { timeout: LONG });
      assert.deepEqual(await page.evaluate(() => caches.keys()), ["otlak-0000000000000002"]);
      assert.equal((await dump(page)).gameData.Money, 1357);
      assert.equal(await page.locator("#update").isVisible(), false);
    });
  });

  test("the splash's bar follows the downloads to 100 % and goes when the game draws", async () => {
    const context = await phoneContext(env.browser);
    const page = await context.newPage();
    // A phone network's pace, so the bytes arrive in many pieces as they would there.
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions",
      { offline: false, latency: 20, downloadThroughput: 16e6 / 8, uploadThroughput: 4e6 / 8 });
    await page.goto(env.server.url);
    await page.waitForFunction(() => window.otlak && window.otlak.status() && window.otlak.status().frames > 0,
      null, { timeout: 30000 });
    const shell = await page.evaluate(() => ({
      progress: window.otlakShell.progress, hidden: window.otlakShell.splashHidden,
      width: document.getElementById("splash-bar").style.width,
    }));
    const p = shell.progress;
    assert.equal(p[0], 0);
    assert.equal(p[p.length - 1], 100);
    assert.ok(p.every((x, i) => i === 0 || x > p[i - 1]), `only ever forward: ${p}`);
    assert.ok(p.filter((x) => x > 0 && x < 100).length >= 10, `steps on the way: ${p}`);
    assert.equal(shell.width, "100%");
    assert.equal(shell.hidden, true);
    assert.equal(await page.locator("#splash").isVisible(), false);
    await context.close();
  });

  test("the screen stays awake while the game is visible, and is let go when hidden", async () => {
    const context = await phoneContext(env.browser);
    const page = await openGame(context, env.server.url);
    const wake = async () => (await status(page)).wakeLock;
    await page.waitForFunction(() => window.otlak.status().wakeLock.state !== "off");
    assert.deepEqual(await wake(), { state: "held", error: "" });
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    assert.equal((await wake()).state, "released");
    await setHidden(false);
    await page.waitForFunction(() => window.otlak.status().wakeLock.state === "held");
    await context.close();
  });

  test("?stats=1 shows frame time and work per frame at the left edge halfway down, off the HUD's counters; without it nothing", async () => {
    const context = await phoneContext(env.browser);
    const page = await openGame(context, env.server.url + "?stats=1");
    await page.waitForFunction(() => window.otlak.status().stats !== null, null, { timeout: 10000 });
    const s = (await status(page)).stats;
    assert.ok(s.frames > 0 && s.frameMs > 0 && s.workMs > 0 && s.workMaxMs >= s.workMs && s.frameMaxMs >= s.frameMs,
      JSON.stringify(s));
    assert.match(await page.locator("#stats").textContent(), /^frame \d+\.\d ms \(max \d+\.\d, \d+\/s\)\nwork +\d+\.\d ms \(max \d+\.\d\)$/);
    const box = await page.locator("#stats").boundingBox();
    // The counters run along the top and the bottom of the screen in both layouts.
    const view = page.viewportSize();
    assert.ok(box.x < 20 && Math.abs(box.y + box.height / 2 - view.height / 2) < 4,
      `at the left edge halfway down: ${JSON.stringify(box)} in ${JSON.stringify(view)}`);

    await page.close();
    const plain = await openGame(context, env.server.url, { frames: 40 });
    assert.equal(await plain.locator("#stats").count(), 0);
    await context.close();
  });

  test("only the first finger steers: a second neither steals nor stops the drag, from the letterbox too", async () => {
    const context = await phoneContext(env.browser, { viewport: { width: 960, height: 960 } });
    const page = await openGame(context, env.server.url);
    const cdp = await context.newCDPSession(page);
    // A phone with wide safe-area insets: the game keeps out of them, which leaves bars at the sides.
    await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { left: 200, right: 200, top: 0, bottom: 0 } });
    await page.waitForFunction(() => document.getElementById("canvas").getBoundingClientRect().left >= 200);
    await loadFarm(page);
    const farmer = async () => objectAt(await dump(page), "/farmer").position;
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type,
      touchPoints: points.map(([id, x, y]) => ({ id, x, y, radiusX: 4, radiusY: 4, force: 1 })) });

    // The first finger goes down on the left bar and drags up the screen.
    const start = await farmer();
    await touch("touchStart", [[1, 60, 700]]);
    await frames(page, 2);
    for (let y = 680; y >= 500; y -= 20) {
      await touch("touchMove", [[1, 60, y]]);
      await frames(page, 1);
    }
    await frames(page, 10);
    const running = await farmer();
    assert.ok(running[2] - start[2] > 0.5, `the first finger steers from the bar: z ${start[2]} -> ${running[2]}`);

    // A second finger lands on the game, drags sideways and lifts; the first stays down.
    await touch("touchStart", [[1, 60, 500], [2, 480, 300]]);
    await frames(page, 2);
    for (let x = 500; x <= 900; x += 50) {
      await touch("touchMove", [[1, 60, 500], [2, x, 300]]);
      await frames(page, 1);
    }
    await touch("touchMove", [[1, 60, 500]]);  // the second finger lifts
    await frames(page, 10);
    const after2 = await farmer();
    assert.ok(after2[2] - running[2] > 0.5, `still running up the field: z ${running[2]} -> ${after2[2]}`);
    assert.ok(Math.abs(after2[0] - start[0]) < 0.5, `no sideways pull from the second finger: x ${start[0]} -> ${after2[0]}`);

    // The first finger lifts: he stops.
    await touch("touchEnd", []);
    await frames(page, 5);
    const stopped = await farmer();
    await frames(page, 10);
    assert.deepEqual(await farmer(), stopped);
    await cdp.detach();
    assert.deepEqual(page.otlakErrors, []);
    await context.close();
  });
});
