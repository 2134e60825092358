// make bench, the page's rows: the size of what the browser loads (raw and
// gzip), the first frame after navigation in headless Chromium (median of
// 11 loads), and OK → triangle presented, in the page (median of 11).
// Rows of the table that bench/run-all.sh prints; exit status 1 when a
// target is missed.
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import * as web from "../../tests/web/support.mjs";

const rounds = Number(process.env.WEB_ROUNDS || 11);
const targets = { gzipKb: 150, firstFrameMs: 50, okToTriangleMs: 2 };
let status = 0;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
function row(measure, result, target, met) {
  if (met === false) status = 1;
  const verdict = met === undefined ? "" : met ? "pass" : "**missed**";
  console.log(`| ${measure} | ${result} | ${target} | ${verdict} |`);
}
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

// --- size ---------------------------------------------------------------
let raw = 0;
let gzip = 0;
for (const file of ["index.html", "calcul.js", "calcul.wasm"]) {
  const bytes = await readFile(join(web.pageDir, file));
  const packed = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzip += packed;
  row(`web size ${file}`, `${kb(bytes.length)} (gzip ${kb(packed)})`, "", undefined);
}
row("web size, all files", `${kb(raw)} (gzip ${kb(gzip)})`, `≤ ${targets.gzipKb} KB gzip`,
    gzip <= targets.gzipKb * 1024);

// --- times --------------------------------------------------------------
// Every drawing call of the page, timed, and the time of each pointer
// release as the page's own listeners see it.
function instrument() {
  window.benchPresents = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, x, y, w, h) {
    put.call(this, image, dx, dy, x, y, w, h);
    window.benchPresents.push({ t: performance.now(), x, y, w, h });
  };
  window.benchReleases = [];
  window.addEventListener("pointerup", () => window.benchReleases.push(performance.now()), true);
}

const server = await web.startServer();
const chromium = await web.launchBrowser({ width: 1300, height: 1000 });
const firstFrames = [];
const firstPresents = [];
const okToTriangle = [];
try {
  // One load to warm the browser's own start-up paths; not counted.
  for (let round = -1; round < rounds; ++round) {
    const { page } = await web.openPage(chromium.browser, server.url, { beforeLoad: instrument });
    await page.waitForFunction(() => window.calculPage.firstFrame > 0);
    const times = await page.evaluate(() => window.calculPage);
    if (round >= 0) {
      firstFrames.push(times.firstFrame);
      firstPresents.push(times.firstPresent);
    }
    // The calculation dialog with 3 and 4, then OK pressed with the mouse:
    // from the button's release to the picture of the triangle handed to
    // the canvas (the trace window's area, desktop x 402..553).
    await web.settle(page);
    await web.chord(page, ["Alt", "c"]);
    await web.press(page, "h");
    await web.type(page, "3");
    await web.press(page, "Tab");
    await web.type(page, "4");
    await web.click(page, 201, 64);
    const took = await page.evaluate(() => {
      const release = window.benchReleases[window.benchReleases.length - 1];
      const trace = window.benchPresents.find((p) => p.t >= release && p.x < 554 && p.x + p.w > 402);
      return trace ? trace.t - release : null;
    });
    if (round >= 0 && took !== null) okToTriangle.push(took);
    await page.close();
  }
} finally {
  await chromium.close();
  await server.close();
}

const ms = (v) => `${v.toFixed(1)} ms`;
row(`web first frame after navigation, median of ${rounds}`,
    `${ms(median(firstFrames))} (first present ${ms(median(firstPresents))}; ` +
    `range ${ms(Math.min(...firstFrames))}–${ms(Math.max(...firstFrames))})`,
    `≤ ${targets.firstFrameMs} ms`, median(firstFrames) <= targets.firstFrameMs);
if (okToTriangle.length === rounds) {
  row(`web OK → triangle presented, median of ${rounds}`,
      `${median(okToTriangle).toFixed(2)} ms (range ${Math.min(...okToTriangle).toFixed(2)}–` +
      `${Math.max(...okToTriangle).toFixed(2)} ms)`,
      `≤ ${targets.okToTriangleMs} ms`, median(okToTriangle) <= targets.okToTriangleMs);
} else {
  row("web OK → triangle presented", `no triangle seen in ${rounds - okToTriangle.length} of ${rounds} rounds`,
      `≤ ${targets.okToTriangleMs} ms`, false);
}
process.exit(status);
