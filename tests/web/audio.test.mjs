// Sound in the browser: WebAudio (Emscripten's OpenAL) is made at the first touch, as browsers
// require before it may sound, and is suspended while the page is hidden. Skips without Chromium or a web build.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { frames, openGame, phoneContext, servedBrowser, skipReason } from "./support.mjs";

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
    const audioLog = async () => (await page.evaluate(() => window.otlakDump().log)).map((e) => e.text)
      .filter((t) => t.startsWith("audio"));

    await page.touchscreen.tap(200, 300);
    await allAre(page, "running");
    assert.equal((await states(page)).length, 1, "one audio context");
    assert.ok((await audioLog()).includes("audio: OpenAL"), `the page opened WebAudio: ${await audioLog()}`);
    // A second touch makes no second device.
    await page.touchscreen.tap(220, 320);
    await frames(page, 2);
    assert.equal((await states(page)).length, 1, "still one audio context");

    await setHidden(page, true);
    await allAre(page, "suspended");
    await setHidden(page, false);
    await allAre(page, "running");
    await frames(page, 5);
    assert.deepEqual(await states(page), ["running"]);
    await context.close();
  });
});
