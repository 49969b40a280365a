// The web build in headless Chromium (what every engine must do is in shared.test.mjs): ?level=,
// the game on the page where its worker gets no WebGL 2, a component that throws, saves kept for a page hidden right after a change, the two bad
// environments (no WebGL 2, no IndexedDB) get their messages, the autoplay bot, and ?bench=burst
// and its Node run count what the native benchmark counts. Skips when Chromium or the web build
// is missing (tools/test builds it when Emscripten is installed).
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { before, describe, test } from "node:test";

import {
  decodePng, dump, farmLevel, frames, launch, loadFarm, objectAt, openGame, palette, phoneContext, root, serve, settled,
  sharedBrowser, siteBuilt, siteDir, skip, status,
} from "./support.mjs";

describe("the game in a browser", { skip }, () => {
  const env = sharedBrowser();

  test("?level= picks the first level and the S key spawns from the pool", async () => {
    const context = await phoneContext(env.browser);
    const page = await openGame(context, env.server.url + "?level=pooldemo", { frames: 3 });
    const cubes = (d) => d.objects.filter((o) => o.active && /TestCube/.test(o.path)).length;
    const before = await dump(page);
    assert.equal(before.level, "pooldemo");
    await page.keyboard.press("s");
    await frames(page, 3);
    assert.ok(cubes(await dump(page)) > cubes(before), "a cube more after S");
    await context.close();
  });

  test("an unknown first level is named on the page", async () => {
    const context = await phoneContext(env.browser);
    const page = await context.newPage();
    await page.goto(env.server.url + "?level=nosuchlevel");
    const fatal = page.locator("#fatal");
    await fatal.waitFor({ state: "visible", timeout: 20000 });
    assert.match(await fatal.textContent(), /could not load level "nosuchlevel".*nosuchlevel\.json/);
    await context.close();
  });

  test("a component that throws is logged and the frames go on (C++ exceptions on the web)", async () => {
    const context = await phoneContext(env.browser);
    const page = await openGame(context, env.server.url);
    const noAnimator = { objects: [farmLevel.objects[0], { name: "farmer", tag: "Player", components: [
      { type: "Rigidbody", useGravity: false }, { type: "PlayerController" }] }] };
    assert.equal(await page.evaluate((l) => window.otlak.loadLevelJson(l, "throws"), noAnimator), "");
    const first = await dump(page);
    await frames(page, 10);
    const d = await dump(page);
    assert.ok(d.frame >= first.frame + 10, "frames go on");
    assert.ok(d.log.some((e) => e.level === "error" && /PlayerController\.update on \/farmer: .*no Animator/.test(e.text)),
      `the error names the component, its object and the reason: ${JSON.stringify(d.log.slice(-3))}`);
    assert.deepEqual(page.otlakErrors, [], "nothing escaped to the page");
    await context.close();
  });

  test("hiding the page pauses the game and saves at once", async () => {
    const context = await phoneContext(env.browser);
    const page = await openGame(context, env.server.url, { frames: 5 });
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    // Set and hide in one go: no frame runs in between, so only the hide can commit the value.
    await page.evaluate(() => {
      window.otlak.setInt("Money", 777);
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    const hidden = await dump(page);
    await page.waitForTimeout(300);
    const still = await dump(page);
    assert.equal(still.frame, hidden.frame, "no frames while hidden");
    assert.equal(still.time, hidden.time, "game time stands still while hidden");
    await settled(page);

    await setHidden(false);
    await frames(page, 5);
    const shown = await dump(page);
    assert.ok(shown.time > hidden.time, "game time goes on when shown again");

    const fresh = await context.newPage();
    await fresh.goto(env.server.url);
    await fresh.waitForFunction(() => window.otlak && window.otlak.status() && window.otlak.status().frames > 0);
    assert.equal((await dump(fresh)).gameData.Money, 777);
    await context.close();
  });

  test("without IndexedDB the game runs and says progress will not be kept", async () => {
    const context = await phoneContext(env.browser, { deviceScaleFactor: 2 });
    await context.addInitScript(() => {
      Object.defineProperty(window, "indexedDB", { configurable: true, get: () => undefined });
    });
    const page = await openGame(context, env.server.url, { frames: 3 });
    const s = await status(page);
    assert.equal(s.persistent, false);
    assert.equal(s.storageOk, false);
    const notice = page.locator("#notice");
    assert.equal(await notice.isVisible(), true);
    assert.match(await notice.textContent(), /progress will not be kept/);
    // A pixel ratio of 2: the drawing buffer has twice the CSS pixels each way.
    assert.deepEqual(s.buffer, [1080, 1920]);
    await page.evaluate(() => window.otlak.setInt("Money", 5));
    await frames(page, 30);
    assert.equal(await page.evaluate(() => window.otlak.getInt("Money", -1)), 5, "values still live for this visit");
    assert.deepEqual(page.otlakErrors, []);
    await context.close();
  });

  // [what the browser lacks, the query, a script run before the page's]
  const onPage = [
    ["WebGL 2 in a worker (?offscreen=0 acts so): the worker hands the game back", "?offscreen=0", null],
    ["a canvas that can be handed over: no worker at all", "", () => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; }],
  ];
  for (const [lacks, query, init] of onPage) test(`without ${lacks}, the page runs the game itself: it draws, steers and saves`, async () => {
    const context = await phoneContext(env.browser);
    if (init) await context.addInitScript(init);
    const page = await openGame(context, env.server.url + query, { frames: 3 });
    const s = await status(page);
    assert.equal(s.where, "page");
    assert.equal(await page.evaluate(() => window.otlakShell.game), "page");
    assert.deepEqual(s.buffer, [540, 960]);
    assert.equal(await page.locator("#fatal").isVisible(), false);
    await loadFarm(page);
    const colours = palette(decodePng(await page.screenshot({ type: "png" })));
    assert.ok(colours.some(([key]) => ((key >> 4) & 15) > ((key >> 8) & 15) + 2), "the green field is drawn on the new canvas");

    const start = objectAt(await dump(page), "/farmer").position;
    const cdp = await context.newCDPSession(page);
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent",
      { type, touchPoints: points.map(([x, y]) => ({ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 })) });
    await touch("touchStart", [[270, 700]]);
    for (let y = 680; y >= 500; y -= 20) {
      await touch("touchMove", [[270, y]]);
      await frames(page, 1);
    }
    await frames(page, 20);
    await touch("touchEnd", []);
    const moved = objectAt(await dump(page), "/farmer").position;
    assert.ok(moved[2] - start[2] > 1.0, `the farmer runs up the field: z ${start[2]} -> ${moved[2]}`);

    await page.evaluate(() => window.otlak.setInt("Money", 2222));
    await settled(page);
    await page.reload();
    await page.waitForFunction(() => window.otlak && window.otlak.status() && window.otlak.status().frames > 0);
    assert.equal((await dump(page)).gameData.Money, 2222);
    assert.deepEqual(page.otlakErrors, []);
    await context.close();
  });

  test("?autoplay=1 lets the bot play: steps of game time per frame, the farmer walks, the bag fills, a catch buzzes", async () => {
    const context = await phoneContext(env.browser);
    // The page's buzzes, which the game (in its worker) asks for by message.
    await context.addInitScript(() => {
      window.otlakTestBuzzes = [];
      navigator.vibrate = (ms) => { window.otlakTestBuzzes.push(ms); return true; };
    });
    const page = await openGame(context, `${env.server.url}?autoplay=1&steps=8`);
    const a = await status(page);
    assert.equal(typeof a.autoplay.activity, "string", "the status names the bot's job");
    await frames(page, 20);
    const b = await status(page);
    // Eight frames of 1/60 s each per animation frame (status reads both in one call).
    const perFrame = (b.gameSeconds - a.gameSeconds) / (b.frames - a.frames);
    assert.ok(Math.abs(perFrame - 8 / 60) < 1e-3, `game seconds per drawn frame: ${perFrame}`);
    const start = objectAt(await dump(page), "/farmer").position;
    // The bot plays through the finger alone: the farmer walks off and the bag gets grass or fish.
    await page.waitForFunction(async (from) => {
      const d = await window.otlakDump();
      const f = d.objects.find((o) => o.path === "/farmer");
      const walked = Math.hypot(f.position[0] - from[0], f.position[2] - from[2]) > 1;
      return d.level === "level1" && walked && d.gameData.Otsayisi > 0;
    }, start, { timeout: 60000, polling: 250 });
    // The bot fishes first: each catch is a buzz on the page.
    await page.waitForFunction(() => window.otlakTestBuzzes.length > 0, null, { timeout: 60000 });
    const buzz = await page.evaluate(() => [window.otlakTestBuzzes, window.otlak.status().vibrations]);
    assert.ok(buzz[0].every((ms) => ms > 0 && ms <= 100), `short buzzes: ${buzz[0]}`);
    assert.ok(buzz[1] >= buzz[0].length, `every buzz the game asked for is counted: ${buzz[1]}`);
    assert.deepEqual(page.otlakErrors, []);
    await context.close();
  });
});

describe("a browser without WebGL 2", { skip }, () => {
  test("gets a clear message instead of a blank canvas", async () => {
    const server = await serve();
    const browser = await launch(["--disable-webgl2"]);
    try {
      const page = await (await phoneContext(browser)).newPage();
      // Chromium's switch leaves WebGL 2 to a worker's OffscreenCanvas; ?offscreen=0 takes it from
      // there too, so the worker hands the game to the page, which then has none either.
      await page.goto(server.url + "?offscreen=0");
      const fatal = page.locator("#fatal");
      await fatal.waitFor({ state: "visible", timeout: 20000 });
      assert.match(await fatal.textContent(), /does not offer WebGL 2/);
      assert.equal(await page.evaluate(() => typeof window.otlakDump), "undefined", "the game was not loaded");
    } finally {
      await browser.close();
      await server.close();
    }
  });
});

// The benchmark scenario in the wasm (page and Node) against the native `otlak bench`: the same
// spawns (they follow game time only), the rest within a few percent (the wasm rounds a little
// differently: its SSE is wasm SIMD without x86's estimated square roots, its maths library is
// another, so the pieces fly a little differently). The page's and Node's RESULT lines are
// printed, as the record of the wasm's time per frame.
const benchFrames = 1200;
const nativeOtlak = ["build-release", "build", "build-asan"]
  .map((d) => path.join(root, d, "otlak"))
  .find((f) => existsSync(f));
const benchSkip = !siteBuilt()
  ? `no web build in ${siteDir} (tools/serve-web --build-only)`
  : !nativeOtlak ? "no native build/otlak to compare with" : false;

function resultCounts(line) {
  assert.match(line, /^RESULT scenario=burst /, `a RESULT line: ${line}`);
  return Object.fromEntries([...line.matchAll(/(\w+)=([-\d.]+)/g)].map(([, k, v]) => [k, Number(v)]));
}

function sameCounts(wasm, native, where) {
  for (const k of ["pieces", "areas", "frames", "physics_steps", "spawns", "spawn_fail"])
    assert.equal(wasm[k], native[k], `${where}: ${k}`);
  // max_active is the peak of a count the pieces' paths move by several either way (121 native
  // against 126 and 129 in the scalar and the SIMD wasm over these frames).
  for (const k of ["returns", "max_active", "area_entered", "area_exited"]) {
    const slack = Math.max(3, (k === "max_active" ? 0.08 : 0.05) * native[k]);
    assert.ok(Math.abs(wasm[k] - native[k]) <= slack, `${where}: ${k} ${wasm[k]} vs native ${native[k]}`);
  }
}

describe("the benchmark in the web build", { skip: benchSkip }, () => {
  let native;
  before(() => {
    const out = execFileSync(nativeOtlak, ["bench", "burst", "--frames", String(benchFrames)], { encoding: "utf8" });
    native = resultCounts(out.trim());
  });

  test("under Node, prints a RESULT line with the native run's counts", () => {
    const node = (...args) => spawnSync(process.execPath, ["otlak.js", ...args], { cwd: siteDir, encoding: "utf8" });
    const run = node("burst", String(benchFrames));
    assert.equal(run.status, 0, run.stderr);
    const out = run.stdout.trim();
    console.log(`node: ${out}`);
    sameCounts(resultCounts(out), native, "node");
    const bad = node("bursts");
    assert.equal(bad.status, 1);
    assert.match(bad.stderr, /unknown benchmark "bursts" \(expected burst or idle\)/);
  });

  test("?bench=burst shows the RESULT line on the page and in the console", { skip: skip }, async () => {
    const server = await serve();
    const browser = await launch();
    try {
      const page = await (await phoneContext(browser)).newPage();
      const lines = [];
      page.on("console", (m) => lines.push(m.text()));
      await page.goto(`${server.url}?bench=burst&frames=${benchFrames}`);
      await page.waitForFunction(() => window.otlakBenchResult, null, { timeout: 120000 });
      const r = await page.evaluate(() => window.otlakBenchResult);
      assert.equal(r.error, "");
      console.log(`page: ${r.line}`);
      assert.equal(await page.locator("#bench-result").textContent(), r.line);
      assert.ok(lines.includes(r.line), `the console has the line: ${JSON.stringify(lines.slice(-3))}`);
      sameCounts(resultCounts(r.line), native, "page");
    } finally {
      await browser.close();
      await server.close();
    }
  });
});
