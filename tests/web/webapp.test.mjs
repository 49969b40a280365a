// The web build as a phone app in Chromium (the offline start and the update flow, which every
// engine must do, are in shared.test.mjs): precompressed files with their Content-Encoding and
// their cache lifetimes from tools/serve-web, Chromium's installability check, the splash's
// progress, the screen wake lock, ?stats=1, and steering that only the first finger drives.
// Skips like browser.test.mjs.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import zlib from "node:zlib";

import {
  bigFiles, decodePng, dump, frames, launchProfile, loadFarm, objectAt, openGame, phoneContext, serve, sharedBrowser, siteDir,
  skip, status,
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

describe("the web build as a phone app", { skip }, () => {
  const env = sharedBrowser();

  test("tools/serve-web sends the precompressed copies the browser accepts, with their type and lifetime", async () => {
    const big = bigFiles();
    const brotli = existsSync(path.join(siteDir, big.wasm + ".br"));  // the build had the brotli tool
    const cases = [
      // [Accept-Encoding, expected Content-Encoding]
      ["br, gzip, deflate", brotli ? "br" : "gzip"],
      ["gzip", "gzip"],
      ["br;q=0, gzip", "gzip"],
      ["", undefined],
    ];
    const year = "public, max-age=31536000, immutable";
    const files = [[big.wasm, "application/wasm", year], [big.data, "application/octet-stream", year],
      [big.js, "text/javascript", year], ["", "text/html", "no-cache"], ["sw.js", "text/javascript", "no-cache"]];
    for (const [file, type, lifetime] of files) {
      const raw = readFileSync(path.join(siteDir, file || "index.html"));
      for (const [accept, encoding] of cases) {
        const res = await get(env.server.url + file, accept ? { "Accept-Encoding": accept } : {});
        const what = `${file || "/"} with Accept-Encoding "${accept}"`;
        assert.equal(res.status, 200, what);
        assert.equal(res.headers["content-encoding"], encoding, what);
        assert.ok(res.headers["content-type"].startsWith(type), `${what}: type ${res.headers["content-type"]}`);
        assert.equal(res.headers.vary, "Accept-Encoding", what);
        assert.equal(res.headers["cache-control"], lifetime, what);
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
      if (name === big.wasm || name === big.data) seen[name] = (await r.allHeaders())["content-encoding"];
    });
    await page.goto(env.server.url);
    await page.waitForFunction(() => window.otlak && window.otlak.status() && window.otlak.status().frames > 0);
    assert.deepEqual(seen, { [big.wasm]: brotli ? "br" : "gzip", [big.data]: brotli ? "br" : "gzip" });
    await context.close();
  });

  test("tools/serve-web never lets a file rewritten within the second pass for the old one", async () => {
    // A deploy can replace sw.js in the same second a browser fetched it, and a worker's update
    // check revalidates by the date alone: that check must still get the new file.
    const dir = mkdtempSync(path.join(os.tmpdir(), "otlak-serve-"));
    writeFileSync(path.join(dir, "index.html"), "page");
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
    assert.ok(!manifest.orientation || manifest.orientation === "any", `follows the phone: ${manifest.orientation}`);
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
