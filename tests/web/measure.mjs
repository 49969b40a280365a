// The web build's figures, printed (not asserted: goals are measured, never timed in tests):
//   node tests/web/measure.mjs [--runs N] [--seconds S]
// - download: otlak.js + otlak.wasm + otlak.data gzipped (level 9), goal at most 6 MB
// - start: page load to the first frame drawn, on a fresh browser context each run, goal 2 s
// - frame rate in headless Chromium at 540 x 960 on the boot level and on a field with the farmer
//   and a herd of boxes, goal 60 per second; with the CPU time per frame
import { readFileSync } from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import { findChromium, frames, launch, openGame, phoneContext, serve, siteBuilt, siteDir, status } from "./support.mjs";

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
for (const f of ["otlak.js", "otlak.wasm", "otlak.data"]) {
  const raw = readFileSync(path.join(siteDir, f));
  const gz = zlib.gzipSync(raw, { level: 9 }).length;
  total += gz;
  parts.push(`${f} ${mb(raw.length)} (gzip ${mb(gz)})`);
}
console.log(`download: ${mb(total)} gzip in all, goal 6 MB: ${parts.join(", ")}`);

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
