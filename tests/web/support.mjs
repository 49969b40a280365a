// Shared pieces of the browser tests: a static server for the built page on 127.0.0.1, headless
// Chromium from the system (never a downloaded browser), the game's hooks, and PNG pixels.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";
import zlib from "node:zlib";

import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
export const siteDir = path.resolve(process.env.OTLAK_WEB_SITE || path.join(root, "build-web", "site"));

// Why a browser suite cannot run here, or false.
export function skipReason() {
  if (!findChromium()) return "Chromium is not installed (tools/install-deps)";
  if (!siteBuilt()) return `no web build in ${siteDir} (tools/serve-web --build-only)`;
  return false;
}

// For the enclosing describe(): the built site served and a headless Chromium, started before its
// tests and closed after them. Read them as env.server and env.browser inside the tests.
export function servedBrowser(extraArgs = []) {
  const env = { server: null, browser: null };
  before(async () => {
    env.server = await serve();
    env.browser = await launch(extraArgs);
  });
  after(async () => {
    await env.browser?.close();
    await env.server?.close();
  });
  return env;
}

// The path of a command on PATH, or null.
export function which(name) {
  try {
    return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim() || null;
  } catch {
    return null;  // not on PATH
  }
}

// The system's Chromium, or null (the tests then skip).
export function findChromium() {
  return process.env.OTLAK_CHROMIUM || which("chromium") || which("chromium-browser");
}

export function siteBuilt() {
  return ["index.html", "sw.js", "site-files.txt"].every((f) => existsSync(path.join(siteDir, f)));
}

// The served names of the big files, which carry their content's hash: { js, wasm, data }.
export function bigFiles(dir = siteDir) {
  const names = readFileSync(path.join(dir, "site-files.txt"), "utf8").split("\n");
  const out = {};
  for (const kind of ["js", "wasm", "data"]) {
    out[kind] = names.find((n) => new RegExp(`^otlak\\.[0-9a-f]{12}\\.${kind}$`).test(n));
    assert.ok(out[kind], `a hashed otlak.*.${kind} in ${dir}/site-files.txt`);
  }
  return out;
}

// Why the browser tests cannot run here, or false.
export const skip = !findChromium()
  ? "Chromium is not installed (tools/install-deps)"
  : !siteBuilt()
    ? `no web build in ${siteDir} (tools/serve-web --build-only)`
    : false;

// Inside a describe: one served site and one browser for all its tests ({ server, browser } once
// they have started).
export function sharedBrowser() {
  const shared = {};
  before(async () => {
    shared.server = await serve();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// Serves `dir` with tools/serve-web (the precompressed copies with their Content-Encoding, the
// worker) on a free port; resolves to { url, close() }.
export function serve(dir = siteDir) {
  const child = spawn(path.join(root, "tools", "serve-web"), ["--site", dir, "--port", "0"],
    { stdio: ["ignore", "pipe", "pipe"] });
  let err = "";
  child.stderr.on("data", (d) => { err += d; });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  return new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = /serve-web: (http:\/\/localhost:\d+\/)/.exec(out);
      if (!m) return;
      child.stdout.removeAllListeners("data");
      child.stdout.resume();
      // 127.0.0.1, where the server listens; a secure context like localhost.
      resolve({
        url: m[1].replace("localhost", "127.0.0.1"),
        close: () => {
          child.kill("SIGTERM");
          return exited;
        },
      });
    });
    child.once("exit", (code) => reject(new Error(`tools/serve-web exited (${code}) before serving: ${err}`)));
  });
}

// The flags every Chromium gets; WebGL 2 comes from SwiftShader (no GPU on a test machine). The
// sandbox cannot start as root (CI runs as root); everywhere else it stays.
export function chromiumFlags() {
  const args = ["--headless", "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--enable-unsafe-swiftshader", "--use-angle=swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return args;
}

function chromiumArgs(extraArgs) {
  return [...chromiumFlags(), ...extraArgs];
}

export async function launch(extraArgs = []) {
  return chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs(extraArgs) });
}

// A browser with a profile in `dir` (not incognito), as one phone-sized context.
export async function launchProfile(dir) {
  return chromium.launchPersistentContext(dir, {
    executablePath: findChromium(), headless: true, args: chromiumArgs([]),
    viewport: { width: 540, height: 960 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true,
  });
}

// A phone-sized portrait page with touch.
export async function phoneContext(browser, options = {}) {
  return browser.newContext({
    viewport: { width: 540, height: 960 },
    deviceScaleFactor: 1,
    hasTouch: true,
    isMobile: true,
    ...options,
  });
}

// Opens the page and waits until the game has drawn `frames` frames; returns the page.
export async function openGame(context, url, { frames = 1, timeout = 20000 } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.otlakErrors = errors;
  await page.goto(url);
  await page.waitForFunction((n) => {
    const s = window.otlak && window.otlak.status();
    return s && s.frames >= n;
  }, frames, { timeout });
  return page;
}

// page.waitForFunction for both drivers: Playwright's takes (fn, arg, options), puppeteer's
// (fn, options, ...args); pages from engines.mjs are puppeteer's.
export function waitFor(page, fn, arg, timeout = 20000) {
  return page.otlakPuppeteer ? page.waitForFunction(fn, { timeout }, arg) : page.waitForFunction(fn, arg, { timeout });
}

export function status(page) {
  return page.evaluate(() => window.otlak.status());
}

export function dump(page) {
  return page.evaluate(() => window.otlakDump());
}

// Waits for the given number of game frames to pass.
export async function frames(page, n) {
  const start = (await status(page)).frames;
  await waitFor(page, (until) => window.otlak.status().frames >= until, start + n);
}

// Waits until every change is committed and every requested copy to IndexedDB has finished (a
// copy done earlier, at a level change, does not count for a change made since).
export async function settled(page) {
  try {
    await waitFor(page, () => {
      const s = window.otlak.status();
      return !s.unsaved && s.sync.requested > 0 && !s.sync.pending && s.sync.done + s.sync.failed >= 1;
    }, null, 10000);
  } catch (e) {
    const s = await status(page);
    throw new Error(`no commit was copied to IndexedDB within 10 s: ${JSON.stringify(s.sync)} (${e.message})`);
  }
  const s = await status(page);
  if (s.sync.failed > 0) throw new Error(`copying to IndexedDB failed: ${JSON.stringify(s.sync)}`);
}

// A farmer on a field under the main camera: what level1 gives the farmer, and nothing else.
export const farmerAnimator = {
  parameters: { kosacakmi: false, vuracakmi: false, fishing: false },
  states: [{ name: "Idle", length: 1.0 }, { name: "run", length: 1.0 }],
  transitions: [
    { from: "Idle", to: "run", when: { kosacakmi: true } },
    { from: "run", to: "Idle", when: { kosacakmi: false } },
  ],
};
export const farmLevel = {
  objects: [
    { name: "cam", tag: "MainCamera", position: [0, 30, -20], rotation: [50, 0, 0], components: [{ type: "Camera" }] },
    { name: "field", position: [0, 0, 0], scale: [60, 1, 60],
      components: [{ type: "MeshRenderer", mesh: "plane", color: [0.35, 0.62, 0.25, 1] }] },
    { name: "farmer", tag: "Player", position: [0, 0, 0], components: [
      { type: "Rigidbody", useGravity: false, freezeRotation: true },
      { type: "BoxCollider", size: [1, 2, 1] },
      { type: "Animator", controller: "web_test_farmer" },
      { type: "MeshRenderer", mesh: "box", color: [0.9, 0.3, 0.2, 1] },
      { type: "PlayerController" },
    ] },
  ],
};

export async function loadFarm(page) {
  const error = await page.evaluate(([animator, level]) => {
    window.otlak.writeAsset("animators/web_test_farmer.json", animator);
    return window.otlak.loadLevelJson(level, "webfarm");
  }, [farmerAnimator, farmLevel]);
  assert.equal(error, "", `the fixture level should load: ${error}`);
  await frames(page, 3);
}

export function objectAt(d, path) {
  const o = d.objects.find((x) => x.path === path);
  assert.ok(o, `${path} should be in the dump`);
  return o;
}

// ---- PNG: enough of the format to read Chromium's screenshots (8-bit RGB/RGBA, no interlace) ----
export function decodePng(buffer) {
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buffer.length) {
    const len = buffer.readUInt32BE(pos);
    const type = buffer.toString("ascii", pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      if (depth !== 8 || interlace !== 0 || (colour !== 2 && colour !== 6)) throw new Error("unsupported PNG");
      channels = colour === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      idat.push(body);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 4] = line[x * channels];
      out[(y * width + x) * 4 + 1] = line[x * channels + 1];
      out[(y * width + x) * 4 + 2] = line[x * channels + 2];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, pixels: out };
}

// Distinct colours in a picture (quantised to 4 bits a channel), most frequent first.
export function palette(png) {
  const counts = new Map();
  for (let i = 0; i < png.pixels.length; i += 4) {
    const key = ((png.pixels[i] >> 4) << 8) | ((png.pixels[i + 1] >> 4) << 4) | (png.pixels[i + 2] >> 4);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return [...counts.entries()].sort((a, b) => b[1] - a[1]);
}
