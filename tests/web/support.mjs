// What the page's tests and its benchmark share: a local server for the
// staged page (build-web/site/), the installed browsers through
// puppeteer-core (Debian's chromium over the DevTools protocol, Firefox ESR
// over WebDriver BiDi), and the page's desktop read and driven in desktop
// pixels (origin lower left, y up, as the program's own scripts give them).
//
// The engine is CALCUL_ENGINE ("chromium", the default, or "firefox"), so
// that every test file runs in both: make test-web runs them once for each.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { after, afterEach, before } from "node:test";
import puppeteer from "puppeteer-core";

export const desktopWidth = 640;
export const desktopHeight = 480;

// Where the program's windows put things on the desktop, in desktop pixels
// as the program's own session scripts give them (tests/sessions): the
// menus, the dialog's fields and buttons, the quit question's buttons, and
// the triangle the trace window draws for 3 and 4 (a point of its corner,
// of its hypotenuse, and of its white inside).
export const points = Object.freeze({
  menuCalcul: [100, 366],
  menuTermine: [155, 366],
  itemHypotenuse: [120, 344],
  fieldX: [115, 86],
  fieldY: [115, 44],
  buttonOk: [201, 64],
  buttonAide: [271, 46],
  buttonTermine: [271, 88],
  buttonOui: [285, 208],
  buttonNon: [355, 208],
  triangle: { corner: [509, 252], hypotenuse: [484, 219], inside: [480, 150] },
});

const here = fileURLToPath(new URL(".", import.meta.url));
export const pageDir = resolve(process.env.CALCUL_WEB_DIR || join(here, "..", "..", "build-web", "site"));

export const engine = process.env.CALCUL_ENGINE || "chromium";
if (!["chromium", "firefox"].includes(engine)) throw new Error(`CALCUL_ENGINE: no engine ${engine}`);

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// Serves the page's folder on 127.0.0.1 at a free port, under `prefix` (a
// folder of the site, "/" for its root), and counts every request, so that a
// test can tell that nothing else was asked for. close() also drops the
// connections the browser keeps open: after it, the page is offline.
export async function startServer(dir = pageDir, { prefix = "/" } = {}) {
  const requests = [];
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, "http://127.0.0.1").pathname;
    requests.push(path);
    if (!path.startsWith(prefix)) {
      response.writeHead(404).end();
      return;
    }
    const inside = path.slice(prefix.length);
    const file = normalize(join(dir, inside === "" ? "index.html" : inside));
    if (!file.startsWith(dir + sep) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    // Cached by the browser but asked for again each time, as a static
    // server's files usually are: unchanged files come back as 304.
    const body = await readFile(file);
    const tag = `"${createHash("sha1").update(body).digest("hex")}"`;
    const headers = { "Content-Type": types[extname(file)] || "application/octet-stream", "Cache-Control": "no-cache",
                      ETag: tag };
    if (request.headers["if-none-match"] === tag) {
      response.writeHead(304, headers).end();
      return;
    }
    response.writeHead(200, headers);
    response.end(body);
  });
  await new Promise((ready) => server.listen(0, "127.0.0.1", ready));
  const url = `http://127.0.0.1:${server.address().port}${prefix}`;
  return {
    url,
    requests,
    close: () => new Promise((done) => {
      server.close(done);
      server.closeAllConnections();
    }),
  };
}

// The browser's program: the setting's (CALCUL_CHROMIUM, CALCUL_FIREFOX)
// when given, else the first of the usual names on PATH.
function browserPath(setting, names, pkg) {
  if (setting) {
    if (existsSync(setting)) return setting;
    throw new Error(`no browser at ${setting}`);
  }
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of names) {
      const candidate = join(dir, name);
      if (dir && existsSync(candidate)) return candidate;
    }
  }
  throw new Error(`no ${names[0]} on PATH: install Debian's ${pkg} package (make test-web does)`);
}
export const chromiumPath = () => browserPath(process.env.CALCUL_CHROMIUM, ["chromium"], "chromium");
export const firefoxPath = () => browserPath(process.env.CALCUL_FIREFOX, ["firefox-esr", "firefox"], "firefox-esr");

// Firefox's settings for the tests and the benchmark: sound without a
// gesture first, the asynchronous clipboard readable by the page, and
// performance.now() to the microsecond rather than the millisecond.
// `touch`: the primary pointer is a finger, with touch events, as on a
// phone, for the whole browser (Chromium gets that for each page, from a
// viewport with hasTouch and isMobile).
function firefoxPrefs(touch) {
  const prefs = {
    "media.autoplay.default": 0,
    "media.autoplay.blocking_policy": 0,
    "dom.events.asyncClipboard.readText": true,
    "dom.events.testing.asyncClipboard": true,
    "privacy.reduceTimerPrecision": false,
  };
  if (touch) Object.assign(prefs, { "ui.primaryPointerCapabilities": 1, "dom.w3c_touch_events.enabled": 1 });
  return prefs;
}

// A browser of its own with a fresh profile: the installed one, never a
// downloaded one, of the engine asked for (the run's, by default).
export async function launchBrowser({ width = 1300, height = 1000, touch = false, engine: which = engine } = {}) {
  const profile = await mkdtemp(join(tmpdir(), `calcul-${which}-`));
  const close = async (browser) => {
    await browser.close();
    await rm(profile, { recursive: true, force: true });
  };
  if (which === "firefox") {
    const browser = await puppeteer.launch({
      browser: "firefox",
      executablePath: firefoxPath(),
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: firefoxPrefs(touch),
      defaultViewport: { width, height },
    });
    return { browser, engine: which, close: () => close(browser) };
  }
  const args = [
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--autoplay-policy=no-user-gesture-required",
    `--window-size=${width},${height}`,
  ];
  // The sandbox needs user namespaces that root does not get.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  if (process.env.CALCUL_CHROMIUM_FLAGS) args.push(...process.env.CALCUL_CHROMIUM_FLAGS.split(" "));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    userDataDir: profile,
    args,
    defaultViewport: { width, height },
  });
  return { browser, engine: which, close: () => close(browser) };
}

// A page on the server's index with the program running and its first
// frame shown, and a record of everything the console said in error; in a
// new tab, at `viewport` when given (set before the page loads, so that the
// page starts as it would on that device).
export async function openPage(browser, url, { beforeLoad, viewport } = {}) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("requestfailed", (request) => errors.push(`request failed: ${request.url()}`));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(url);
  await waitForFrame(page);
  return { page, errors };
}

// What a file of page tests shares: the server and a browser (`launch`, as
// launchBrowser takes it) from its first test to its last, and each test's
// page, opened by open() (openPage's options; a second open() in a test
// closes the page before) and closed after the test, which then fails when
// the console said anything in error. A group of tests may put another
// browser in `browser` while it runs.
export function pageSession(launch = {}) {
  const session = {
    server: null,
    browser: null,
    page: null,
    errors: [],
    async open(options = {}) {
      await session.page?.close();
      ({ page: session.page, errors: session.errors } = await openPage(session.browser.browser, session.server.url,
                                                                       options));
      return session.page;
    },
  };
  before(async () => {
    session.server = await startServer();
    session.browser = await launchBrowser(launch);
  });
  after(async () => {
    await session.browser?.close();
    await session.server?.close();
  });
  afterEach(async () => {
    await session.page?.close();
    session.page = null;
    assert.deepEqual(session.errors, [], "nothing said in error on the console");
    session.errors = [];
  });
  return session;
}

export async function waitForFrame(page, since = 0) {
  await page.waitForFunction((n) => window.calculPage && window.calculPage.presents > n, {}, since);
}

// Waits until the program has presented and then gone quiet (no present
// for a few frames of the page).
export async function settle(page) {
  await page.evaluate(() => new Promise((done) => {
    let last = window.calculPage.presents;
    let quiet = 0;
    const look = () => {
      const now = window.calculPage.presents;
      quiet = now === last ? quiet + 1 : 0;
      last = now;
      if (quiet >= 3) done();
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }));
}

// 0xRRGGBB of desktop pixel (x, y) as the canvas holds it.
export async function pixel(page, x, y) {
  return page.evaluate((px, py) => {
    const canvas = document.getElementById("screen");
    const [r, g, b] = canvas.getContext("2d").getImageData(px, canvas.height - 1 - py, 1, 1).data;
    return (r << 16) | (g << 8) | b;
  }, x, y);
}

// The whole desktop as the canvas holds it: 0xRRGGBB, top row first.
export async function desktop(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const out = new Array(canvas.width * canvas.height);
    for (let i = 0; i < out.length; ++i) out[i] = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
    return out;
  });
}

// Where desktop pixel (x, y) lies on the page, at whatever scale it shows.
export async function pagePoint(page, x, y) {
  return page.evaluate((px, py) => {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    return {
      x: box.left + (px + 0.5) * box.width / canvas.width,
      y: box.top + (canvas.height - 1 - py + 0.5) * box.height / canvas.height,
    };
  }, x, y);
}

// Where desktop pixel (x, y) lies in the viewport, the page first scrolled
// (as its user would) when it is out of sight.
export async function pointInSight(page, x, y) {
  const at = await pagePoint(page, x, y);
  const [width, height] = await page.evaluate(() => [document.documentElement.clientWidth,
                                                     document.documentElement.clientHeight]);
  const dx = at.x < 0 || at.x >= width ? at.x - width / 2 : 0;
  const dy = at.y < 0 || at.y >= height ? at.y - height / 2 : 0;
  if (dx === 0 && dy === 0) return at;
  await page.evaluate((sx, sy) => window.scrollBy(sx, sy), dx, dy);
  return pagePoint(page, x, y);
}

export async function click(page, x, y) {
  const at = await pointInSight(page, x, y);
  await page.mouse.click(at.x, at.y);
  await settle(page);
}

// A finger's tap, where a touch screen is (the browser's viewport has one).
export async function tap(page, x, y) {
  const at = await pointInSight(page, x, y);
  await page.touchscreen.tap(at.x, at.y);
  await settle(page);
}

export async function press(page, key) {
  await page.keyboard.press(key);
  await settle(page);
}

// A chord such as ["Alt", "c"]: held in order, released in reverse.
export async function chord(page, keys) {
  for (const key of keys) await page.keyboard.down(key);
  for (const key of [...keys].reverse()) await page.keyboard.up(key);
  await settle(page);
}

export async function type(page, text) {
  await page.keyboard.type(text);
  await settle(page);
}

export async function ended(page) {
  await page.waitForFunction(() => window.calculPage.exitCode !== null);
  return page.evaluate(() => ({
    code: window.calculPage.exitCode,
    shown: !document.getElementById("ended").hidden,
    text: document.getElementById("ended-text").textContent,
  }));
}

// The desktop that the native program shows after the same steps: the
// headless runner (tools/calcul-session, from the native build) given
// script lines, and its picture of the desktop as PNG bytes.
export const sessionRunner = resolve(process.env.CALCUL_SESSION || join(here, "..", "..", "build", "calcul-session"));
export async function nativeShot(lines) {
  if (!existsSync(sessionRunner)) throw new Error(`no ${sessionRunner}: make test-web builds it`);
  const dir = await mkdtemp(join(tmpdir(), "calcul-shot-"));
  try {
    const file = join(dir, "native.png");
    const script = [...lines, `shot "${file}"`].join("\n") + "\n";
    const run = spawnSync(sessionRunner, [], { input: script, cwd: dir, encoding: "utf8" });
    if (!existsSync(file)) throw new Error(`calcul-session took no picture: ${run.stderr}`);
    return await readFile(file);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

// The pixels where the canvas differs from a PNG of the desktop, counted,
// and the first of them (desktop coordinates).
export async function differences(page, png) {
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = document.getElementById("screen");
    const scratch = document.createElement("canvas");
    scratch.width = canvas.width;
    scratch.height = canvas.height;
    const context = scratch.getContext("2d");
    context.drawImage(image, 0, 0);
    const want = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const got = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let count = 0;
    let first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] === got[i] && want[i + 1] === got[i + 1] && want[i + 2] === got[i + 2]) continue;
      ++count;
      const n = i / 4;
      first = first || [n % canvas.width, canvas.height - 1 - Math.floor(n / canvas.width)];
    }
    return { count, first };
  }, png.toString("base64"));
}

export const black = 0x000000;
export const white = 0xffffff;
