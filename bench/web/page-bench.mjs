// make bench, the page's rows: the size of what the browser loads (raw and
// gzip), the first frame after navigation in headless Chromium (median of
// 11 loads in one tab, and of 11 new tabs), and OK → triangle presented, in
// the page (median of 11).
// Rows of the table that bench/run-all.sh prints; exit status 1 when a
// target is missed.
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import * as web from "../../tests/web/support.mjs";

const rounds = Number(process.env.WEB_ROUNDS || 11);
const targets = { gzipKb: 150, firstFrameMs: 50, okToTriangleMs: 2 };
let status = 0;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
// BY says by how much a missed target was missed.
function row(measure, result, target, met, by = "") {
  if (met === false) status = 1;
  const verdict = met === undefined ? "" : met ? "pass" : `**missed**${by ? ` by ${by}` : ""}`;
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
    gzip <= targets.gzipKb * 1024, kb(gzip - targets.gzipKb * 1024));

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

// The first frame: the browser's own first contentful paint, which is the
// canvas's first picture (nothing else on the page paints content), and
// the first present (the picture handed to the canvas) for comparison.
async function firstFrame(page) {
  await page.waitForFunction(() => performance.getEntriesByName("first-contentful-paint").length > 0);
  return page.evaluate(() => ({
    paint: performance.getEntriesByName("first-contentful-paint")[0].startTime,
    present: window.calculPage.firstPresent,
  }));
}

// The calculation dialog with 3 and 4, then OK pressed with the mouse: from
// the button's release to the picture of the triangle handed to the canvas
// (the trace window's area, desktop x 402..553).
async function okToTriangle(page) {
  await web.settle(page);
  await web.chord(page, ["Alt", "c"]);
  await web.press(page, "h");
  await web.type(page, "3");
  await web.press(page, "Tab");
  await web.type(page, "4");
  await web.click(page, 201, 64);
  return page.evaluate(() => {
    const release = window.benchReleases[window.benchReleases.length - 1];
    const trace = window.benchPresents.find((p) => p.t >= release && p.x < 554 && p.x + p.w > 402);
    return trace ? trace.t - release : null;
  });
}

const server = await web.startServer();
const floorServer = await web.startServer(fileURLToPath(new URL("floor", import.meta.url)));
const chromium = await web.launchBrowser({ width: 1300, height: 1000 });
const sameTab = { paint: [], present: [] };
const newTab = { paint: [], present: [] };
const floor = { paint: [], present: [] };
const round = [];
try {
  // Navigations in one tab, as a reload or a link does; the first one warms
  // the browser up and is not counted.
  const { page } = await web.openPage(chromium.browser, server.url, { beforeLoad: instrument });
  for (let i = 0; i <= rounds; ++i) {
    await page.goto(server.url);
    const frame = await firstFrame(page);
    const took = await okToTriangle(page);
    if (i === 0) continue;
    sameTab.paint.push(frame.paint);
    sameTab.present.push(frame.present);
    if (took !== null) round.push(took);
    // The floor, in the same tab, between two of the page's loads.
    await page.goto(floorServer.url);
    const bare = await firstFrame(page);
    floor.paint.push(bare.paint);
    floor.present.push(bare.present);
  }
  await page.close();
  // A new tab each time: the browser starts a renderer for it first.
  for (let i = 0; i < rounds; ++i) {
    const { page: fresh } = await web.openPage(chromium.browser, server.url);
    const frame = await firstFrame(fresh);
    newTab.paint.push(frame.paint);
    newTab.present.push(frame.present);
    await fresh.close();
  }
} finally {
  await chromium.close();
  await server.close();
  await floorServer.close();
}

const ms = (v) => `${v.toFixed(1)} ms`;
const range = (values) => `${ms(Math.min(...values))}–${ms(Math.max(...values))}`;
row(`web first frame after navigation, median of ${rounds}`,
    `${ms(median(sameTab.paint))} (range ${range(sameTab.paint)}; first present ${ms(median(sameTab.present))})`,
    `≤ ${targets.firstFrameMs} ms`, median(sameTab.paint) <= targets.firstFrameMs,
    ms(median(sameTab.paint) - targets.firstFrameMs));
row(`web first frame of a bare canvas page (the browser's floor), median of ${rounds}`,
    `${ms(median(floor.paint))} (range ${range(floor.paint)})`, "", undefined);
row(`web first frame in a new tab, median of ${rounds}`,
    `${ms(median(newTab.paint))} (range ${range(newTab.paint)}; first present ${ms(median(newTab.present))})`,
    "", undefined);
if (round.length === rounds) {
  row(`web OK → triangle presented, median of ${rounds}`,
      `${median(round).toFixed(2)} ms (range ${Math.min(...round).toFixed(2)}–${Math.max(...round).toFixed(2)} ms)`,
      `≤ ${targets.okToTriangleMs} ms`, median(round) <= targets.okToTriangleMs,
      `${(median(round) - targets.okToTriangleMs).toFixed(2)} ms`);
} else {
  row("web OK → triangle presented", `no triangle seen in ${rounds - round.length} of ${rounds} rounds`,
      `≤ ${targets.okToTriangleMs} ms`, false);
}
process.exit(status);
