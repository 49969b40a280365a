// The two browser engines the shared browser tests run in, both the system's own (never a
// downloaded browser), driven by puppeteer-core: Debian's Chromium headless over CDP, and
// Debian's Firefox ESR over WebDriver BiDi, headed on its own Xvfb display (headless Firefox
// offers no WebGL 2 without a GPU). Each engine gives the same few things: a phone-sized page, a
// touch finger, and a way to cut the page off the network.
import { spawn } from "node:child_process";

import puppeteer from "puppeteer-core";

import { chromiumFlags, findChromium, which } from "./support.mjs";

export function findFirefox() {
  return process.env.OTLAK_FIREFOX || which("firefox-esr") || which("firefox");
}

// A display of its own for a headed browser: resolves to { display, close() }.
function startXvfb() {
  const child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
    { stdio: ["ignore", "ignore", "pipe", "pipe"] });
  let err = "";
  child.stderr.on("data", (d) => { err += d; });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  return new Promise((resolve, reject) => {
    child.stdio[3].once("data", (d) => resolve({
      display: ":" + String(d).trim(),
      close: () => { child.kill("SIGTERM"); return exited; },
    }));
    child.once("exit", (code) => reject(new Error(`Xvfb exited (${code}) before giving a display: ${err}`)));
  });
}

const chromium = {
  name: "Chromium",
  skip: findChromium() ? false : "Chromium is not installed (tools/install-deps)",
  async launch() {
    return puppeteer.launch({ browser: "chrome", executablePath: findChromium(), headless: true, args: chromiumFlags() });
  },
  // A real touch through the browser's input pipeline (the page sees pointer events of type touch).
  async finger(page) {
    const cdp = await page.createCDPSession();
    const send = (type, points) => cdp.send("Input.dispatchTouchEvent",
      { type, touchPoints: points.map(([x, y]) => ({ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 })) });
    return {
      down: (x, y) => send("touchStart", [[x, y]]),
      move: (x, y) => send("touchMove", [[x, y]]),
      up: async () => { await send("touchEnd", []); await cdp.detach(); },
    };
  },
};

const firefox = {
  name: "Firefox ESR",
  skip: !findFirefox() ? "Firefox ESR is not installed (tools/install-deps)"
    : !which("Xvfb") ? "Xvfb is not installed (tools/install-deps)" : false,
  async launch() {
    const x = await startXvfb();
    try {
      const browser = await puppeteer.launch({
        browser: "firefox", protocol: "webDriverBiDi", executablePath: findFirefox(), headless: false,
        env: { ...process.env, DISPLAY: x.display },
        // Touch events without a touch screen on the display.
        extraPrefsFirefox: { "dom.w3c_touch_events.enabled": 1 },
      });
      const close = browser.close.bind(browser);
      browser.close = async () => {
        try { await close(); } finally { await x.close(); }
      };
      return browser;
    } catch (e) {
      await x.close();
      throw e;
    }
  },
  // WebDriver BiDi's touch pointer actions; plain ones (Firefox refuses some of the extra
  // properties puppeteer's own touchscreen sends).
  async finger(page) {
    const act = (actions) => page.mainFrame().browsingContext.performActions(
      [{ type: "pointer", id: "otlak-finger", parameters: { pointerType: "touch" }, actions }]);
    return {
      down: (x, y) => act([{ type: "pointerMove", x: Math.round(x), y: Math.round(y) }, { type: "pointerDown", button: 0 }]),
      move: (x, y) => act([{ type: "pointerMove", x: Math.round(x), y: Math.round(y) }]),
      up: () => act([{ type: "pointerUp", button: 0 }]),
    };
  },
};

export const engines = [chromium, firefox];

// A phone-sized portrait page with touch in a fresh browser context (its own storage and worker).
export async function phonePage(browser, { width = 540, height = 960 } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  page.otlakPuppeteer = true;
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.otlakErrors = errors;
  return { context, page };
}
