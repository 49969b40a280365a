// The web build carries the HUD font cut down to the game's characters (tools/build/web-font): every
// character of every text in the assets and in the C++ sources that the whole font has must still
// be in the cut font the page loads. Read here on its own (not with the cutting tool's code), from
// the font inside the built otlak.data.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { bigFiles, root, siteBuilt, siteDir } from "./support.mjs";

const FONT = "/assets/fonts/DejaVuSans.ttf";

// The code points a TrueType font maps (its cmap's Unicode table, format 4 or 12).
function cmap(font) {
  const tables = font.readUInt16BE(4);
  let at = -1;
  for (let i = 0; i < tables; i++) {
    const rec = 12 + 16 * i;
    if (font.toString("latin1", rec, rec + 4) === "cmap") at = font.readUInt32BE(rec + 8);
  }
  assert.ok(at >= 0, "the font has a cmap table");
  const out = new Set();
  const subtables = font.readUInt16BE(at + 2);
  for (let i = 0; i < subtables; i++) {
    const platform = font.readUInt16BE(at + 4 + 8 * i);
    const sub = at + font.readUInt32BE(at + 8 + 8 * i);
    if (platform !== 0 && platform !== 3) continue;
    const format = font.readUInt16BE(sub);
    if (format === 4) {
      const segs = font.readUInt16BE(sub + 6) / 2;
      const ends = sub + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, offsets = deltas + 2 * segs;
      for (let s = 0; s < segs; s++) {
        const end = font.readUInt16BE(ends + 2 * s), start = font.readUInt16BE(starts + 2 * s);
        const delta = font.readUInt16BE(deltas + 2 * s), offset = font.readUInt16BE(offsets + 2 * s);
        for (let c = start; c <= end && c !== 0xffff; c++) {
          const glyph = offset === 0 ? (c + delta) & 0xffff
            : font.readUInt16BE(offsets + 2 * s + offset + 2 * (c - start));
          if (glyph !== 0) out.add(c);
        }
      }
    } else if (format === 12) {
      const groups = font.readUInt32BE(sub + 12);
      for (let g = 0; g < groups; g++) {
        const start = font.readUInt32BE(sub + 16 + 12 * g), end = font.readUInt32BE(sub + 20 + 12 * g);
        for (let c = start; c <= end; c++) out.add(c);
      }
    }
  }
  return out;
}

function* files(dir, exts) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) yield* files(p, exts);
    else if (exts.some((x) => e.name.endsWith(x))) yield p;
  }
}

// Every text a player could be shown, with where it came from.
function gameTexts() {
  const texts = [];
  const walk = (v, where) => {
    if (typeof v === "string") texts.push([v, where]);
    else if (v && typeof v === "object") for (const [k, x] of Object.entries(v)) { texts.push([k, where]); walk(x, where); }
  };
  for (const f of files(path.join(root, "assets"), [".json"])) walk(JSON.parse(readFileSync(f, "utf8")), f);
  // C++ string literals, escapes decoded; comments and character literals are not texts.
  const token = /\/\/[^\n]*|\/\*[\s\S]*?\*\/|(?:u8|u|U|L)?R"([^(\s]*)\(([\s\S]*?)\)\1"|(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"|'(?:[^'\\\n]|\\.)*'/g;
  const unescape = (s) => s.replace(/\\(x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)/g, (_, e) =>
    "xuU".includes(e[0]) ? String.fromCodePoint(parseInt(e.slice(1), 16)) : e);
  for (const dir of ["app", "engine", "game", "platform", "render"]) {
    for (const f of files(path.join(root, dir), [".cpp", ".h"])) {
      for (const m of readFileSync(f, "utf8").matchAll(token)) {
        if (m[2] !== undefined) texts.push([m[2], f]);
        else if (m[3] !== undefined) texts.push([unescape(m[3]), f]);
      }
    }
  }
  return texts;
}

// The HUD font as the page gets it: its bytes inside the data file, placed by otlak.js's list.
function servedFont() {
  const big = bigFiles();
  const js = readFileSync(path.join(siteDir, big.js), "utf8");
  const m = new RegExp(`"filename":\\s*"${FONT}",\\s*"start":\\s*(\\d+),\\s*"end":\\s*(\\d+)`).exec(js);
  assert.ok(m, `${big.js} lists ${FONT}`);
  return readFileSync(path.join(siteDir, big.data)).subarray(Number(m[1]), Number(m[2]));
}

test("the web build's HUD font has every character of the game's texts", {
  skip: !siteBuilt() && `no web build in ${siteDir} (tools/serve-web --build-only)`,
}, () => {
  const wholeFont = readFileSync(path.join(root, FONT));
  const whole = cmap(wholeFont);
  const font = servedFont();
  const cut = cmap(font);
  assert.ok(font.length < wholeFont.length / 10, `cut down: ${font.length} of ${wholeFont.length} bytes`);
  const missing = new Map();
  const texts = gameTexts();
  // Printable ASCII always: numbers and names are put together at run time.
  for (let c = 0x20; c < 0x7f; c++) texts.push([String.fromCharCode(c), "ASCII"]);
  for (const [text, where] of texts) {
    for (const ch of text) {
      const c = ch.codePointAt(0);
      if (c >= 0x20 && whole.has(c) && !cut.has(c) && !missing.has(ch)) missing.set(ch, path.relative(root, where));
    }
  }
  assert.deepEqual(Object.fromEntries(missing), {}, "characters of the game's texts missing from the cut font");
  assert.ok(texts.length > 100 && cut.has(0x2192), "the texts were read (the hints' arrows among them)");
});
