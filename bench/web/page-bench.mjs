// One run of the benchmark page (?bench=SCENARIO&frames=N) in headless Chromium, the site served
// as tools/serve-web serves it; prints the page's RESULT line. Called by tools/bench-web --browser
// (playwright-core from tests/web, installed by `npm ci` there).
//   node bench/web/page-bench.mjs SCENARIO [FRAMES]
import { launch, serve, siteBuilt, siteDir, findChromium } from "../../tests/web/support.mjs";

const [scenario = "burst", frames = ""] = process.argv.slice(2);
if (!findChromium()) {
  console.error("bench-web: Chromium is not installed (tools/install-deps)");
  process.exit(1);
}
if (!siteBuilt()) {
  console.error(`bench-web: no web build in ${siteDir} (tools/serve-web --build-only)`);
  process.exit(1);
}
const server = await serve();
const browser = await launch();
let code = 0;
try {
  const page = await (await browser.newContext({ viewport: { width: 540, height: 960 } })).newPage();
  const query = `?bench=${encodeURIComponent(scenario)}` + (frames ? `&frames=${frames}` : "");
  await page.goto(server.url + query);
  await page.waitForFunction(() => window.otlakBenchResult, null, { timeout: 600000 });
  const r = await page.evaluate(() => window.otlakBenchResult);
  if (r.line) console.log(r.line);
  if (r.error) {
    console.error(`bench-web: ${r.error}`);
    code = 1;
  }
} finally {
  await browser.close();
  await server.close();
}
process.exit(code);
