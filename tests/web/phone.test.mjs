// Calcul on a phone: 390 × 844 CSS px, 3 device px each, a touch screen
// (Chromium emulates it for the page; Firefox is told its pointer is a
// finger). The desktop is shown larger than the screen and the page pans.
import { beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import * as web from "./support.mjs";

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const { menuCalcul, itemHypotenuse, fieldX, fieldY, buttonOk, buttonTermine, menuTermine, buttonOui,
        triangle } = web.points;
// Below the main window, and left of it.
const bareDesktop = [200, 40];
const besideWindow = [50, 250];
const titleBar = [150, 386];

const session = web.pageSession({ width: phone.width, height: phone.height, touch: true });
let page;

beforeEach(async () => {
  page = await session.open({ viewport: phone });
  await web.settle(page);
});

const scroll = () => page.evaluate(() => [Math.round(window.scrollX), Math.round(window.scrollY)]);
const lastInput = () => page.evaluate(() => window.calculPage.lastInput);

// A finger put down at desktop pixel (x, y), moved by (dx, dy) CSS px in a
// few steps, and lifted.
async function drag([x, y], dx, dy) {
  const at = await web.pointInSight(page, x, y);
  await page.touchscreen.touchStart(at.x, at.y);
  for (let i = 1; i <= 4; ++i) await page.touchscreen.touchMove(at.x + dx * i / 4, at.y + dy * i / 4);
  await page.touchscreen.touchEnd();
  await web.settle(page);
}

describe("on a phone", () => {
  it("shows the desktop at least 1.5 CSS px a pixel, each a whole number of device pixels, and scrolls", async () => {
    const shown = await page.evaluate(() => ({
      coarse: matchMedia("(pointer: coarse)").matches,
      devicePerPixel: window.calculView.scale * devicePixelRatio,
      width: document.getElementById("screen").getBoundingClientRect().width,
      scrolls: document.documentElement.scrollWidth > window.innerWidth,
    }));
    assert.ok(shown.coarse, "the browser takes its pointer for a finger");
    assert.equal(Math.round(shown.devicePerPixel * 1e6) / 1e6, 5);
    assert.ok(Math.abs(shown.width - 640 * 5 / 3) < 0.05, `${shown.width} CSS px wide`);
    assert.ok(shown.scrolls);
  });

  it("goes by taps alone, with text as an on-screen keyboard sends it", async () => {
    await web.tap(page, ...menuCalcul);
    await web.tap(page, ...itemHypotenuse);
    // Typing keeps the page where the user put it.
    await page.evaluate(() => window.scrollTo(60, 0));
    await web.tap(page, ...fieldX);
    const at = await scroll();
    await page.keyboard.sendCharacter("3");
    await web.settle(page);
    assert.deepEqual(await scroll(), at, "typing left the page where it was");
    await web.tap(page, ...fieldY);
    await page.keyboard.sendCharacter("4");
    await web.settle(page);
    await web.tap(page, ...buttonOk);
    assert.equal(await web.pixel(page, ...triangle.corner), web.black);
    assert.equal(await web.pixel(page, ...triangle.hypotenuse), web.black);
    assert.equal(await web.pixel(page, ...triangle.inside), web.white);
    await web.tap(page, ...buttonTermine);
    await web.tap(page, ...menuTermine);
    await web.tap(page, ...buttonOui);
    assert.equal((await web.ended(page)).code, 0);
  });

  it("pans the page by a drag on the bare desktop, and moves a window by a drag on its title bar", async () => {
    const input = await lastInput();
    await drag(bareDesktop, -120, 0);
    assert.deepEqual(await scroll(), [120, 0], "panned by the finger's way");
    assert.equal(await lastInput(), input, "the program saw nothing of it");

    await page.evaluate(() => window.scrollTo(0, 0));
    const beside = await web.pixel(page, ...besideWindow);
    await drag(titleBar, -60, 0);
    assert.deepEqual(await scroll(), [0, 0], "the page stayed");
    assert.notEqual(await web.pixel(page, ...besideWindow), beside, "the window moved 36 pixels left, over it");
  });
});

describe("bringing into sight", () => {
  // Where a rectangle of desktop pixels lies in the sight, in CSS px.
  const placed = (x, y, w, h) => page.evaluate((rx, ry, rw, rh) => {
    const box = window.calculView.canvasRect();
    const k = window.calculView.scale;
    const sight = window.visualViewport;
    return { left: box.left + rx * k, right: box.left + (rx + rw) * k, sightWidth: sight.width,
             top: box.top + (480 - ry - rh) * k, bottom: box.top + (480 - ry) * k, sightHeight: sight.height };
  }, x, y, w, h);
  const near = (a, b) => Math.abs(a - b) < 1;

  it("shows what the program opens after a key, wherever the page was", async () => {
    await page.evaluate(() => window.scrollTo(10000, 0));
    await web.chord(page, ["Alt", "c"]);
    await web.press(page, "h");
    // The dialog, wider than the phone: its left edge is in sight.
    const dialog = await placed(6, 10, 312, 200);
    assert.ok(dialog.left >= 0 && dialog.left < dialog.sightWidth, `the dialog's left edge at ${dialog.left}`);
  });

  it("moves the page the least that shows a rectangle: none for one in sight, the start of a wide one", async () => {
    for (const { rect, from, want } of [
      { rect: [20, 200, 50, 50], from: 0, want: "unmoved" },
      { rect: [400, 200, 50, 50], from: 0, want: "right edge" },
      { rect: [10, 200, 50, 50], from: 500, want: "left edge" },
      { rect: [100, 200, 400, 50], from: 600, want: "left edge" },
      { rect: [300, 200, 300, 50], from: 0, want: "left edge" },
      { rect: [100, 200, 400, 50], from: 0, want: "unmoved" },
      { rect: [Number.NaN, 200, 50, 50], from: 300, want: "unmoved" },
      { rect: [20, 200, 0, 50], from: 300, want: "unmoved" },
    ]) {
      await page.evaluate((x) => window.scrollTo(x, 0), from);
      const before = await scroll();
      await page.evaluate((r) => window.calculView.revealRect(...r), rect);
      const after = await scroll();
      const at = await placed(...rect);
      const what = `${rect} from ${from}`;
      if (want === "unmoved") assert.deepEqual(after, before, what);
      if (want === "right edge") assert.ok(near(at.right, at.sightWidth), `${what}: right edge at ${at.right}`);
      if (want === "left edge") assert.ok(near(at.left, 0), `${what}: left edge at ${at.left}`);
      assert.equal(after[1], 0, `${what}: the page is tall enough for the desktop`);
    }
  });
});
