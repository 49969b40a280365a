// Sound in the browser: the page's Web Audio context is made at the first touch, as browsers
// require before it may sound; the game (in its worker) sends it the clips and the voices to play,
// and it is suspended while the page is hidden. Skips without Chromium or a web build.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { frames, openGame, phoneContext, servedBrowser, skipReason, status } from "./support.mjs";

// Keeps every AudioContext the page makes, so the test can read their state.
function trackAudioContexts() {
  const Base = window.AudioContext || window.webkitAudioContext;
  window.otlakTestAudioContexts = [];
  window.AudioContext = class extends Base {
    constructor(...args) {
      super(...args);
      window.otlakTestAudioContexts.push(this);
    }
  };
  window.webkitAudioContext = window.AudioContext;
}

const states = (page) => page.evaluate(() => window.otlakTestAudioContexts.map((c) => c.state));
const allAre = (page, state) => page.waitForFunction(
  (s) => window.otlakTestAudioContexts.length > 0 && window.otlakTestAudioContexts.every((c) => c.state === s),
  state, { timeout: 10000 });
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
  document.dispatchEvent(new Event("visibilitychange"));
}, hidden);

describe("sound in a browser", { skip: skipReason() }, () => {
  const env = servedBrowser();

  test("the audio context is made at the first touch, runs, and is suspended while the page is hidden", async () => {
    const context = await phoneContext(env.browser);
    await context.addInitScript(trackAudioContexts);
    const page = await openGame(context, env.server.url, { frames: 5 });
    // Until a touch the browser would keep it silent, so the start does not pay for one.
    assert.equal((await states(page)).length, 0, "no audio context before the first touch");
    const audioLog = async () => (await page.evaluate(async () => (await window.otlakDump()).log)).map((e) => e.text)
      .filter((t) => t.startsWith("audio"));

    await page.touchscreen.tap(200, 300);
    await allAre(page, "running");
    assert.equal((await states(page)).length, 1, "one audio context");
    assert.ok((await audioLog()).includes("audio: WebAudio"), `the game plays through the page: ${await audioLog()}`);
    // A second touch makes no second device.
    await page.touchscreen.tap(220, 320);
    await frames(page, 2);
    assert.equal((await states(page)).length, 1, "still one audio context");

    // Into the grass up and left of the start: the cutting sound's clip comes over once, and its
    // voices play on the page.
    await page.waitForFunction(() => window.otlak.status().level === "level1", null, { timeout: 10000 });
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent",
      { type, touchPoints: points.map(([x, y]) => ({ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 })) });
    await touch("touchStart", [[270, 700]]);
    for (let i = 1; i <= 30; i++) {
      await touch("touchMove", [[270 - 5 * i, 700 - 10 * i]]);
      await frames(page, 2);
    }
    await page.waitForFunction(() => window.otlak.status().sound.started >= 3, null, { timeout: 20000 });
    await touch("touchEnd", []);
    const sound = (await status(page)).sound;
    assert.ok(sound.clips >= 1 && sound.clips < sound.started, `each clip sent once, played often: ${JSON.stringify(sound)}`);

    await setHidden(page, true);
    await allAre(page, "suspended");
    await setHidden(page, false);
    await allAre(page, "running");
    await frames(page, 5);
    assert.deepEqual(await states(page), ["running"]);
    await context.close();
  });
});
