// make bench, the page's rows: the size of every file a server of the page
// serves (raw and gzip), then in each engine (headless Chromium, Firefox
// ESR): the first frame holding the program's picture after navigation (median of 11 loads in one tab,
// beside a bare canvas page loaded between them, the browser's floor), the
// layout shift of those loads (Chromium, which alone reports it), the first
// frame in a new tab, and OK → triangle presented, in the page (median of
// 11).
// Rows of the table that bench/run-all.sh prints; exit status 1 when a
// target is missed.
//   WEB_ROUNDS=n  rounds (11)   WEB_ENGINES="chromium firefox"  engines
import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import * as web from "../../tests/web/support.mjs";

const rounds = Number(process.env.WEB_ROUNDS || 11);
const engines = (process.env.WEB_ENGINES || "chromium firefox").split(" ").filter(Boolean);
const targets = { gzipKb: 160, firstFrameMs: 50, okToTriangleMs: 2, layoutShift: 0 };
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
const ms = (v) => `${v.toFixed(1)} ms`;
const range = (values) => `${ms(Math.min(...values))}–${ms(Math.max(...values))}`;

// --- size ---------------------------------------------------------------
// Every file of the staged page, as make serve-web serves them.
let raw = 0;
let gzip = 0;
for (const file of (await readdir(web.pageDir)).sort()) {
  const bytes = await readFile(join(web.pageDir, file));
  const packed = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzip += packed;
  row(`web size ${file}`, `${kb(bytes.length)} (gzip ${kb(packed)})`, "", undefined);
}
row("web size, all files", `${kb(raw)} (gzip ${kb(gzip)})`, `≤ ${targets.gzipKb} KB gzip`,
    gzip <= targets.gzipKb * 1024, kb(gzip - targets.gzipKb * 1024));

// --- times --------------------------------------------------------------
// Every drawing call of the page, timed, the time of each pointer release
// as the page's own listeners see it, and every layout shift.
function instrument() {
  window.benchPresents = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, x, y, w, h) {
    put.call(this, image, dx, dy, x, y, w, h);
    window.benchPresents.push({ t: performance.now(), x, y, w, h });
  };
  window.benchReleases = [];
  window.addEventListener("pointerup", () => window.benchReleases.push(performance.now()), true);
  window.benchShift = null;
  if (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes.includes("layout-shift")) {
    window.benchShift = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.benchShift += entry.value;
    }).observe({ type: "layout-shift", buffered: true });
  }
  // Each time the accessible mirror of the windows (web/mirror.js) has caught up.
  window.benchMirror = [];
  document.addEventListener("calcul-mirror-update", () => window.benchMirror.push(performance.now()));
}

// The first frame: the browser's own first contentful paint, which in
// Chromium is the canvas's first picture (nothing else on the page paints
// content), but which Firefox reports for the empty canvas already; so the
// later of it and the page's first frame after the program's first picture
// (calculPage.firstFrame: the frame that holds it). The first present (the
// picture handed to the canvas) for comparison.
async function firstFrame(page) {
  await page.waitForFunction(() => performance.getEntriesByName("first-contentful-paint").length > 0 &&
                                   window.calculPage.firstFrame !== 0);
  return page.evaluate(() => ({
    paint: Math.max(performance.getEntriesByName("first-contentful-paint")[0].startTime,
                    window.calculPage.firstFrame || 0),
    present: window.calculPage.firstPresent,
  }));
}

// The calculation dialog with 3 and 4, then OK pressed with the mouse: from
// the button's release to the picture of the triangle handed to the canvas
// (the trace window's area, desktop x 402..553). And the layout shift of
// the whole load and calculation.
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
    return { took: trace ? trace.t - release : null, shift: window.benchShift };
  });
}

// The same OK, on to the mirror updated too: from the release to the later
// of the triangle's picture and the mirror's first update after it (the
// result, the figure's words and the focus).
async function okToMirror(page) {
  return page.evaluate(() => {
    const release = window.benchReleases[window.benchReleases.length - 1];
    const trace = window.benchPresents.find((p) => p.t >= release && p.x < 554 && p.x + p.w > 402);
    const mirrored = window.benchMirror.find((t) => t >= release);
    return trace && mirrored !== undefined ? Math.max(trace.t, mirrored) - release : null;
  });
}

async function measure(engine) {
  const server = await web.startServer();
  const floorServer = await web.startServer(fileURLToPath(new URL("floor", import.meta.url)));
  const browser = await web.launchBrowser({ width: 1300, height: 1000, engine });
  const sameTab = { paint: [], present: [] };
  const newTab = { paint: [], present: [] };
  const floor = { paint: [] };
  const round = [];
  const roundMirrored = [];
  const shifts = [];
  try {
    // Navigations in one tab, as a reload or a link does; the first one
    // warms the browser up (and installs the service worker, which serves
    // the later loads, as it does a returning visitor's) and is not counted.
    const { page } = await web.openPage(browser.browser, server.url, { beforeLoad: instrument });
    for (let i = 0; i <= rounds; ++i) {
      await page.goto(server.url);
      const frame = await firstFrame(page);
      const { took, shift } = await okToTriangle(page);
      const tookMirrored = await okToMirror(page);
      if (i === 0) continue;
      if (tookMirrored !== null) roundMirrored.push(tookMirrored);
      sameTab.paint.push(frame.paint);
      sameTab.present.push(frame.present);
      if (took !== null) round.push(took);
      if (shift !== null) shifts.push(shift);
      // The floor, in the same tab, between two of the page's loads.
      await page.goto(floorServer.url);
      floor.paint.push((await firstFrame(page)).paint);
    }
    await page.close();
    // A new tab each time: the browser starts a renderer for it first.
    for (let i = 0; i < rounds; ++i) {
      const { page: fresh } = await web.openPage(browser.browser, server.url);
      const frame = await firstFrame(fresh);
      newTab.paint.push(frame.paint);
      newTab.present.push(frame.present);
      await fresh.close();
    }
  } finally {
    await browser.close();
    await server.close();
    await floorServer.close();
  }

  const first = median(sameTab.paint);
  row(`web ${engine} first frame after navigation, median of ${rounds}`,
      `${ms(first)} (range ${range(sameTab.paint)}; first present ${ms(median(sameTab.present))})`,
      `≤ ${targets.firstFrameMs} ms`, first <= targets.firstFrameMs, ms(first - targets.firstFrameMs));
  row(`web ${engine} first frame of a bare canvas page (the browser's floor), median of ${rounds}`,
      `${ms(median(floor.paint))} (range ${range(floor.paint)})`, "", undefined);
  if (shifts.length > 0) {
    const worst = Math.max(...shifts);
    row(`web ${engine} layout shift of a load and a calculation, largest of ${rounds}`, worst.toFixed(4),
        `${targets.layoutShift}`, worst <= targets.layoutShift, worst.toFixed(4));
  }
  row(`web ${engine} first frame in a new tab, median of ${rounds}`,
      `${ms(median(newTab.paint))} (range ${range(newTab.paint)}; first present ${ms(median(newTab.present))})`,
      "", undefined);
  if (round.length === rounds) {
    const took = median(round);
    row(`web ${engine} OK → triangle presented, median of ${rounds}`,
        `${took.toFixed(2)} ms (range ${Math.min(...round).toFixed(2)}–${Math.max(...round).toFixed(2)} ms)`,
        `≤ ${targets.okToTriangleMs} ms`, took <= targets.okToTriangleMs, `${(took - targets.okToTriangleMs).toFixed(2)} ms`);
  } else {
    row(`web ${engine} OK → triangle presented`, `no triangle seen in ${rounds - round.length} of ${rounds} rounds`,
        `≤ ${targets.okToTriangleMs} ms`, false);
  }
  if (roundMirrored.length === rounds) {
    const took = median(roundMirrored);
    row(`web ${engine} OK → triangle presented and the mirror updated, median of ${rounds}`,
        `${took.toFixed(2)} ms (range ${Math.min(...roundMirrored).toFixed(2)}–${Math.max(...roundMirrored).toFixed(2)} ms)`,
        `≤ ${targets.okToTriangleMs} ms`, took <= targets.okToTriangleMs, `${(took - targets.okToTriangleMs).toFixed(2)} ms`);
  } else {
    row(`web ${engine} OK → triangle presented and the mirror updated`,
        `no update seen in ${rounds - roundMirrored.length} of ${rounds} rounds`, `≤ ${targets.okToTriangleMs} ms`, false);
  }
}

// An engine that fails says so in its row, and the other still runs.
for (const engine of engines) {
  try {
    await measure(engine);
  } catch (error) {
    row(`web ${engine}`, `failed: ${String(error.message || error).split("\n")[0]}`, "", false);
  }
}
process.exit(status);
