// The browser tab's memory over a long autoplay session, printed (a measurement, not a test):
//   node tests/web/memory.mjs [--game-minutes M] [--steps N]
// Opens ?autoplay=1&steps=N (N game frames of 1/60 s per animation frame, default 8; 0: the
// browser's frame time, so as long as the session) on a fresh
// phone-sized page in headless Chromium and, once per game minute until M (default 10) have
// passed, prints the peak and current resident memory of the tab's renderer process and of the
// GPU process (Linux /proc), the wasm heap and the JavaScript heap. The last line is the peak.
import { readFileSync } from "node:fs";

import { findChromium, launch, phoneContext, serve, siteBuilt } from "./support.mjs";

const arg = (name, def) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : def;
};
const gameMinutes = arg("--game-minutes", 10);
const steps = arg("--steps", 8);
if (!(gameMinutes > 0) || !Number.isInteger(steps) || steps < 0 || steps > 240) {
  console.log("memory: --game-minutes needs a number above 0, --steps a whole number from 0 to 240");
  process.exit(2);
}
if (!findChromium() || !siteBuilt()) {
  console.log("memory: needs Chromium and the web build (tools/serve-web --build-only)");
  process.exit(1);
}

const mb = (kb) => (kb / 1024).toFixed(1);
// Of a process, in kB: its private memory now (RssAnon: what Chromium's task manager calls the
// footprint, less swap), its resident memory now and at its peak (which also count the pages of
// Chromium's own binary and libraries that every process shares); null once it is gone.
function memoryKb(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    const field = (name) => Number((status.match(new RegExp(`^${name}:\\s+(\\d+) kB`, "m")) || [])[1] || 0);
    return { own: field("RssAnon"), rss: field("VmRSS"), peakRss: field("VmHWM") };
  } catch {
    return null;
  }
}
const none = { own: 0, rss: 0, peakRss: 0 };
const largest = (xs) => xs.filter(Boolean).reduce((a, b) => (b.own > a.own ? b : a), none);

const server = await serve();
const browser = await launch();
try {
  const context = await phoneContext(browser);
  const page = await context.newPage();
  const errors = [];
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const system = await browser.newBrowserCDPSession();
  await page.goto(`${server.url}?autoplay=1${steps > 0 ? `&steps=${steps}` : ""}`);
  await page.waitForFunction(() => window.otlak && window.otlak.status(), null, { timeout: 60000 });

  // Chromium keeps more than one renderer (this page, its service worker, a spare): the page's is
  // the one with the most private memory at the end, as the wasm heap is in it; each process's
  // peaks are kept until then. The GPU process draws for the page.
  const peaks = new Map();  // pid -> { type, own, rss, last }
  const sample = async () => {
    const now = { tab: none, gpu: none };
    for (const p of (await system.send("SystemInfo.getProcessInfo")).processInfo) {
      const type = p.type.toLowerCase();
      if (type !== "renderer" && type !== "gpu") continue;
      const m = memoryKb(p.id);
      if (!m) continue;
      const k = peaks.get(p.id) || { type, own: 0, rss: 0, last: none };
      peaks.set(p.id, { type, own: Math.max(k.own, m.own), rss: Math.max(k.rss, m.peakRss), last: m });
      const slot = type === "gpu" ? "gpu" : "tab";
      if (m.own > now[slot].own) now[slot] = m;
    }
    return now;
  };

  const started = Date.now();
  let nextMinute = 1;
  for (;;) {
    const s = await page.evaluate(() => window.otlak.status());
    const m = await sample();
    const done = s.gameSeconds >= gameMinutes * 60;
    if (s.gameSeconds >= nextMinute * 60 || done) {
      nextMinute = Math.floor(s.gameSeconds / 60) + 1;
      const wasm = s.heapBytes;
      const js = Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((x) => [x.name, x.value]));
      console.log(
        `game ${(s.gameSeconds / 60).toFixed(1)} min (${((Date.now() - started) / 1000).toFixed(0)} s wall), ` +
          `${s.level}, bot ${s.autoplay ? s.autoplay.activity : "?"}: tab ${mb(m.tab.own)} MB own, ` +
          `${mb(m.tab.rss)} MB resident (peak ${mb(m.tab.peakRss)}); GPU process ${mb(m.gpu.own)} MB own; ` +
          `wasm heap ${(wasm / 1048576).toFixed(1)} MB, JS heap ${(js.JSHeapUsedSize / 1048576).toFixed(1)} MB (the page's; the game's worker has its own)`,
      );
    }
    if (done) break;
    await new Promise((r) => setTimeout(r, 2000));
  }
  const last = (type) =>
    [...peaks.values()].filter((k) => k.type === type).reduce((a, b) => (b.last.own > a.last.own ? b : a),
      { own: 0, rss: 0, last: none });
  const tab = last("renderer");
  const gpu = last("gpu");
  console.log(`peak: the tab ${mb(tab.own)} MB own (sampled every 2 s), ${mb(tab.rss)} MB resident; ` +
    `GPU process ${mb(gpu.own)} MB own, ${mb(gpu.rss)} MB resident`);
  if (errors.length) console.log(`errors on the page: ${errors.slice(0, 3).join(" | ")}`);
} finally {
  await browser.close();
  await server.close();
}
