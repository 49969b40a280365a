// Sound in the browser: WebAudio (Emscripten's OpenAL) starts with the first touch, as browsers
// require, and is suspended while the page is hidden. Skips without Chromium or a web build.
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

  test("the audio context runs after the first touch and is suspended while the page is hidden", async () => {
    const context = await phoneContext(env.browser);
    await context.addInitScript(trackAudioContexts);
    const page = await openGame(context, env.server.url, { frames: 5 });
    // Before the touch a phone's browser holds the context suspended; headless Chromium, run by
    // Playwright, lets it autoplay, so only the count is checked here.
    assert.equal((await states(page)).length, 1, "one audio context");
    const log = (await page.evaluate(() => window.otlakDump().log)).map((e) => e.text);
    assert.ok(log.includes("audio: OpenAL"), `the page opened WebAudio: ${log.filter((t) => t.startsWith("audio"))}`);

    await page.touchscreen.tap(200, 300);
    await allAre(page, "running");

    await setHidden(page, true);
    await allAre(page, "suspended");
    await setHidden(page, false);
    await allAre(page, "running");
    await frames(page, 5);
    assert.deepEqual(await states(page), ["running"]);
    await context.close();
  });
});
