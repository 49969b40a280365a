// Lighthouse on the web build (run by tools/lighthouse): serves the site, audits it RUNS times
// (default 3) in Debian's headless Chromium, each from a fresh profile as a first visit, with
// Lighthouse's defaults (a mobile phone, simulated slow 4G and a 4x slower CPU), and prints the
// medians of the four category scores and of the metrics, then what failed in the categories
// that are not at 1.
//   node tests/web/lighthouse.mjs [--runs N] [--json FILE]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import lighthouse from "lighthouse";

import { chromiumFlags, findChromium, serve, siteBuilt, siteDir } from "./support.mjs";

const arg = (name) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
};
const runs = Number(arg("--runs") || 3);
if (!findChromium() || !siteBuilt()) {
  console.error(`lighthouse: needs Chromium and the web build in ${siteDir} (tools/serve-web --build-only)`);
  process.exit(1);
}

// A Chromium of its own for one run: resolves to { port, close() }.
function startChromium(profile) {
  const child = spawn(findChromium(), [...chromiumFlags(), "--remote-debugging-port=0", `--user-data-dir=${profile}`,
    "about:blank"], { stdio: ["ignore", "ignore", "pipe"] });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  return new Promise((resolve, reject) => {
    let err = "";
    child.stderr.on("data", (d) => {
      err += d;
      const m = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(err);
      if (m) {
        child.stderr.removeAllListeners("data");
        child.stderr.resume();
        resolve({ port: Number(m[1]), close: () => { child.kill("SIGTERM"); return exited; } });
      }
    });
    child.once("exit", (code) => reject(new Error(`chromium exited (${code}): ${err}`)));
  });
}

const CATEGORIES = ["performance", "accessibility", "best-practices", "seo"];
const METRICS = [["first-contentful-paint", "FCP", "s"], ["largest-contentful-paint", "LCP", "s"],
  ["total-blocking-time", "TBT", "ms"], ["cumulative-layout-shift", "CLS", ""], ["speed-index", "SI", "s"],
  ["interactive", "TTI", "s"]];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await serve();
const reports = [];
try {
  for (let i = 0; i < runs; i++) {
    const profile = mkdtempSync(path.join(os.tmpdir(), "otlak-lighthouse-"));
    const chrome = await startChromium(profile);
    try {
      const result = await lighthouse(server.url, { port: chrome.port, output: "json", logLevel: "error",
        onlyCategories: CATEGORIES });
      reports.push(result.lhr);
      const lhr = result.lhr;
      console.log(`run ${i + 1}: ` + CATEGORIES.map((c) => `${lhr.categories[c].title} ${lhr.categories[c].score}`).join(", ") +
        "; " + METRICS.map(([id, name]) => `${name} ${lhr.audits[id].displayValue}`).join(", "));
    } finally {
      await chrome.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }
} finally {
  await server.close();
}

const show = (v, unit) => (unit === "s" ? (v / 1000).toFixed(2) + " s" : unit === "ms" ? v.toFixed(0) + " ms" : v.toFixed(3));
console.log(`median of ${runs} (Lighthouse ${reports[0].lighthouseVersion}, ${reports[0].configSettings.formFactor}, ` +
  `${reports[0].configSettings.throttlingMethod} throttling, ${reports[0].environment.hostUserAgent.match(/Chrome\/[\d.]+/)}):`);
console.log("  scores: " + CATEGORIES.map((c) => `${reports[0].categories[c].title} ${median(reports.map((r) => r.categories[c].score)).toFixed(2)}`).join(", "));
console.log("  metrics: " + METRICS.map(([id, name, unit]) => `${name} ${show(median(reports.map((r) => r.audits[id].numericValue)), unit)}`).join(", "));
// What keeps a category below 1 (a metric: below 0.9), with its value in each run it failed in.
const failing = new Map();
for (const r of reports) {
  for (const c of CATEGORIES) {
    for (const ref of r.categories[c].auditRefs) {
      const a = r.audits[ref.id];
      if (ref.weight > 0 && a.score !== null && a.score < 1 && (c !== "performance" || a.score < 0.9)) {
        const key = `${c}: ${a.title}`;
        if (!failing.has(key)) failing.set(key, []);
        failing.get(key).push(a.displayValue || String(a.score));
      }
    }
  }
}
for (const [k, v] of failing) console.log(`  below 1: ${k} (in ${v.length} of ${runs} runs: ${v.join(", ")})`);
const out = arg("--json");
if (out) writeFileSync(out, JSON.stringify(reports, null, 1));
