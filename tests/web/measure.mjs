// The web build's figures, printed (not asserted: goals are measured, never timed in tests):
//   node tests/web/measure.mjs [--runs N] [--seconds S]
// - download: otlak.js + otlak.wasm + otlak.data (named by their hashes) as served (Brotli, else
//   gzip), goal at most 0.75 MB
// - first frame on Chromium's emulated phone networks (9 Mbit/s 60 ms, 1.6 Mbit/s 150 ms), cold
//   and from the service worker's cache, with the bytes that went over the network
// - start: page load to the first frame drawn, on a fresh browser context each run, goal 2 s
// - frame rate in headless Chromium at 540 x 960 on the boot level and on a field with the farmer
//   and a herd of boxes, goal 60 per second; with the CPU time per frame
import { existsSync, statSync } from "node:fs";
import path from "node:path";

import { bigFiles, findChromium, frames, launch, openGame, phoneContext, serve, siteBuilt, siteDir, status } from "./support.mjs";

const arg = (name, def) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : def;
};
const runs = arg("--runs", 5);
const seconds = arg("--seconds", 5);

if (!findChromium() || !siteBuilt()) {
  console.log("measure: needs Chromium and the web build (tools/serve-web --build-only)");
  process.exit(1);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mb = (n) => (n / 1e6).toFixed(2) + " MB";

let total = 0;
const parts = [];
for (const f of Object.values(bigFiles())) {
  const raw = statSync(path.join(siteDir, f)).size;
  const br = existsSync(path.join(siteDir, f + ".br"));
  const packed = statSync(path.join(siteDir, f + (br ? ".br" : ".gz"))).size;
  total += packed;
  parts.push(`${f} ${mb(raw)} (${br ? "br" : "gzip"} ${mb(packed)})`);
}
console.log(`download: ${mb(total)} compressed in all, goal 0.75 MB: ${parts.join(", ")}`);

const herd = [];
for (let i = 0; i < 150; i++) {
  herd.push({ name: `box${i}`, position: [(i % 15) * 2 - 14, 0.5, Math.floor(i / 15) * 2],
    components: [{ type: "MeshRenderer", mesh: i % 3 ? "box" : "sphere", color: [0.8, 0.6, 0.3, 1] }] });
}
const field = {
  objects: [
    { name: "cam", tag: "MainCamera", position: [0, 30, -20], rotation: [50, 0, 0], components: [{ type: "Camera" }] },
    { name: "field", scale: [60, 1, 60], components: [{ type: "MeshRenderer", mesh: "plane", color: [0.35, 0.62, 0.25, 1] }] },
    ...herd,
  ],
};

const server = await serve();
const browser = await launch();
try {
  const starts = [];
  const steps = {};
  for (let i = 0; i < runs; i++) {
    const context = await phoneContext(browser);
    const page = await openGame(context, server.url);
    const s = await status(page);
    starts.push(s.firstFrameAt);
    const at = { main: s.mainAt, ...Object.fromEntries(Object.entries(s.startup).map(([k, v]) => [k, s.mainAt + v])),
      "first frame": s.firstFrameAt };
    for (const [k, v] of Object.entries(at)) (steps[k] ||= []).push(v);
    await context.close();
  }
  console.log(`start: first frame ${median(starts).toFixed(0)} ms after navigation (median of ${runs}; ` +
    `${starts.map((x) => x.toFixed(0)).join(", ")}; the first is a freshly started browser), goal 2000 ms`);
  console.log("  medians since navigation: " + Object.entries(steps).sort((a, b) => median(a[1]) - median(b[1]))
    .map(([k, v]) => `${k} ${median(v).toFixed(0)} ms`).join(", "));

  // Phone networks: the first visit and the next one (from the worker's cache), each in a fresh
  // context; the bytes are what crossed the emulated network until the first frame.
  for (const [name, mbit, latency, goal] of [["9 Mbit/s, 60 ms", 9, 60, 1500], ["1.6 Mbit/s, 150 ms", 1.6, 150, 5000]]) {
    const cold = [], warm = [], bytes = [];
    for (let i = 0; i < Math.min(runs, 3); i++) {
      const context = await phoneContext(browser);
      const visit = async () => {
        const page = await context.newPage();
        const cdp = await context.newCDPSession(page);
        await cdp.send("Network.enable");
        await cdp.send("Network.emulateNetworkConditions",
          { offline: false, latency, downloadThroughput: (mbit * 1e6) / 8, uploadThroughput: (mbit * 1e6) / 8 });
        // Counted on the page's requests and its workers' (the game's script comes in the worker),
        // as Playwright reports them: the page's CDP session sees only its own.
        const finished = [];
        page.on("requestfinished", (r) => finished.push(r.sizes()));
        await page.goto(server.url);
        await page.waitForFunction(() => window.otlak && window.otlak.status() && window.otlak.status().frames > 0,
          null, { timeout: 120000 });
        const s = await status(page);
        const sent = (await Promise.all(finished)).reduce((n, x) => n + x.responseBodySize + x.responseHeadersSize, 0);
        return { page, at: s.firstFrameAt, sent };
      };
      const first = await visit();
      cold.push(first.at);
      bytes.push(first.sent);
      await first.page.waitForFunction(() => navigator.serviceWorker.controller &&
        navigator.serviceWorker.controller.state === "activated", null, { timeout: 120000 });
      await first.page.close();
      const second = await visit();
      warm.push(second.at);
      await context.close();
    }
    console.log(`phone network ${name}: first frame ${median(cold).toFixed(0)} ms cold (goal ${goal}), ` +
      `${median(warm).toFixed(0)} ms from the worker's cache (goal 500); ${mb(median(bytes))} over the network ` +
      `(medians of ${cold.length}: cold ${cold.map((x) => x.toFixed(0)).join(", ")}; cached ${warm.map((x) => x.toFixed(0)).join(", ")})`);
  }

  const context = await phoneContext(browser);
  const page = await openGame(context, server.url, { frames: 10 });
  for (const [name, level] of [["boot", null], ["field with 150 meshes", field]]) {
    if (level) {
      const error = await page.evaluate((l) => window.otlak.loadLevelJson(l, "measure"), level);
      if (error) throw new Error(error);
      await frames(page, 30);
    }
    const a = await status(page);
    const t0 = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const b = await status(page);
    const fps = (b.frames - a.frames) / ((Date.now() - t0) / 1000);
    console.log(`frame rate (${name}, 540 x 960): ${fps.toFixed(1)} per second, ${b.frameMs.toFixed(2)} ms CPU per frame, goal 60`);
  }
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
