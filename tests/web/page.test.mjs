// Calcul in its page, in a headless browser (each engine): the roads a user
// takes, by keyboard and by mouse, checked on the canvas's pixels and in the
// page.
// Desktop points are those of the program's own session scripts
// (tests/sessions), origin lower left.
import { afterEach, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import * as web from "./support.mjs";

// What the page may ask its server for: the staged files, and the folder.
const pageFiles = ["/", ...readdirSync(web.pageDir).map((name) => "/" + name)];

const { menuCalcul, itemHypotenuse, menuTermine, fieldX, fieldY, buttonOk, buttonAide, buttonTermine, buttonOui,
        buttonNon, triangle } = web.points;
// A point of the trace window's stroke for zero operands.
const stroke = [412, 122];
// Inside the quit confirmation, over the main window's white client.
const confirmation = [300, 240];

const session = web.pageSession();
let page;

beforeEach(async () => {
  page = await session.open();
  await web.settle(page);
});
afterEach(() => {
  const { requests } = session.server;
  assert.ok(requests.every((path) => pageFiles.includes(path)), `only the page's own files are fetched: ${requests}`);
});

async function expectTriangle() {
  assert.equal(await web.pixel(page, ...triangle.corner), web.black);
  assert.equal(await web.pixel(page, ...triangle.hypotenuse), web.black);
  assert.equal(await web.pixel(page, ...triangle.inside), web.white);
  assert.equal(await web.pixel(page, ...stroke), web.white, "the zero operands' stroke is gone");
}

async function openDialogByKeyboard() {
  await web.chord(page, ["Alt", "c"]);
  await web.press(page, "h");
}

describe("a calculation", () => {
  it("goes by keyboard alone", async () => {
    await openDialogByKeyboard();
    assert.equal(await web.pixel(page, ...stroke), web.black, "the zero operands' stroke");
    await web.type(page, "3");
    await web.press(page, "Tab");
    await web.type(page, "4");
    // Y, Termine, Aide, OK.
    for (let i = 0; i < 3; ++i) await web.press(page, "Tab");
    await web.press(page, " ");
    await expectTriangle();
    // Every pixel as the native program shows it after the same keys.
    const native = await web.nativeShot(["key Alt+C", "key H", 'type "3"', "key Tab", 'type "4"', "key Tab",
                                         "key Tab", "key Tab", "key Space"]);
    assert.deepEqual(await web.differences(page, native), { count: 0, first: null });
    await web.press(page, "Escape");
    await web.chord(page, ["Alt", "t"]);
    await web.press(page, "Enter");
    const end = await web.ended(page);
    assert.equal(end.code, 0);
    assert.ok(end.shown);
    assert.equal(end.text, "Calcul s\u2019est terminé (code de sortie 0).");
  });

  // At whatever scale the page shows the desktop, the pointer lands on the
  // desktop pixel under it. The scale is whole CSS pixels per desktop pixel
  // where the desktop fits, or whole device pixels where more of them fit
  // (a dense screen, a zoom of 150 %), made whole device pixels where that
  // is near (crisp), never less than 1: a smaller page scrolls.
  for (const { width, height, ratio = 1, css } of [
    { width: 680, height: 520, css: 1 },
    { width: 1300, height: 1000, css: 2 },
    { width: 1920, height: 1440, css: 3 },
    { width: 1300, height: 1000, ratio: 2, css: 2 },
    { width: 1300, height: 1000, ratio: 1.5, css: 2 },
    { width: 700, height: 600, ratio: 1.25, css: 1 },
    { width: 1400, height: 1100, ratio: 1.1, css: 2 / 1.1 },
    { width: 1000, height: 800, ratio: 2, css: 1.5 },
    { width: 866, height: 666, ratio: 1.5, css: 2 / 1.5 },
    { width: 500, height: 400, css: 1 },
  ]) {
    it(`goes by mouse in ${width} × ${height} at ${ratio} device px per CSS px: ${css.toFixed(2)} CSS px a pixel`,
       async () => {
      await page.setViewport({ width, height, deviceScaleFactor: ratio });
      await page.waitForFunction(
          (w) => Math.abs(document.getElementById("screen").getBoundingClientRect().width - w) < 0.05, {}, 640 * css);
      const overflows = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
      assert.equal(overflows, width < 640, "the page scrolls where the desktop is wider than it");
      await web.click(page, ...menuCalcul);
      await web.click(page, ...itemHypotenuse);
      assert.equal(await web.pixel(page, ...stroke), web.black, "the zero operands' stroke");
      await web.click(page, ...fieldX);
      await web.type(page, "3");
      await web.click(page, ...fieldY);
      await web.type(page, "4");
      await web.click(page, ...buttonOk);
      await expectTriangle();
      await web.click(page, ...buttonTermine);
      await web.click(page, ...menuTermine);
      await web.click(page, ...buttonOui);
      assert.equal((await web.ended(page)).code, 0);
    });
  }
});

describe("the quit confirmation", () => {
  it("keeps the program on ~Non and ends it on ~Oui, and the page starts it again", async () => {
    const client = await web.pixel(page, ...confirmation);
    await web.click(page, ...menuTermine);
    assert.notEqual(await web.pixel(page, ...confirmation), client, "the confirmation is shown");
    await web.click(page, ...buttonNon);
    assert.equal(await web.pixel(page, ...confirmation), client, "the confirmation is gone");
    assert.equal(await page.evaluate(() => window.calculPage.exitCode), null, "still running");

    await web.click(page, ...menuTermine);
    await web.click(page, ...buttonOui);
    const end = await web.ended(page);
    assert.equal(end.code, 0);
    assert.match(end.text, /code de sortie 0/);

    const presents = await page.evaluate(() => window.calculPage.presents);
    await page.click("#again");
    await web.waitForFrame(page, presents);
    await web.settle(page);
    assert.equal(await page.evaluate(() => window.calculPage.exitCode), null);
    assert.equal(await page.evaluate(() => document.getElementById("ended").hidden), true);
    // A fresh start: the menu works and the operands are zero again.
    await openDialogByKeyboard();
    assert.equal(await web.pixel(page, ...stroke), web.black, "the zero operands' stroke");
  });
});

describe("the keyboard", () => {
  it("keeps the program's keys from the browser and lets typing and the clipboard keys through", async () => {
    // What the browser would do with each key after the page: nothing for
    // the program's own keys.
    await page.evaluate(() => {
      window.prevented = [];
      window.addEventListener("keydown", (e) => window.prevented.push([e.key, e.defaultPrevented]));
    });
    await web.press(page, "F10");
    await web.press(page, "Escape");
    await web.chord(page, ["Alt", "a"]);
    await web.press(page, "Escape");
    await web.press(page, "F1");
    await web.press(page, "F5");
    await openDialogByKeyboard();
    await web.press(page, "Tab");
    await web.chord(page, ["Shift", "Tab"]);
    await web.type(page, "7");
    await web.chord(page, ["Control", "c"]);
    const prevented = Object.fromEntries(await page.evaluate(() => window.prevented));
    assert.deepEqual(prevented, { F10: true, Escape: true, Alt: true, a: true, F1: true, F5: true, c: false, h: false,
                                  Tab: true, Shift: true, 7: false, Control: true });
    // F10 then Enter twice: the menu bar, its first menu, its first item.
    await web.press(page, "Escape");
    await web.press(page, "F10");
    await web.press(page, "Enter");
    await web.press(page, "Enter");
    assert.equal(await web.pixel(page, ...stroke), web.black, "the dialog's zero operands' stroke");
  });
});

describe("closing", () => {
  it("ends the program at once by Alt+F4, as the system menu's Close does", async () => {
    await web.chord(page, ["Alt", "F4"]);
    assert.equal((await web.ended(page)).code, 0);
  });
});

describe("Aide", () => {
  it("plays seven rising square tones, each as long as asked", async () => {
    // Every oscillator the page makes, with what it was asked to play.
    page = await session.open({
      beforeLoad: () => {
        window.tones = [];
        const create = AudioContext.prototype.createOscillator;
        AudioContext.prototype.createOscillator = function () {
          const oscillator = create.call(this);
          const tone = {};
          window.tones.push(tone);
          const start = oscillator.start.bind(oscillator);
          const stop = oscillator.stop.bind(oscillator);
          oscillator.start = (when) => {
            Object.assign(tone, { type: oscillator.type, hz: oscillator.frequency.value, start: when,
                                  startedAt: performance.now() });
            start(when);
          };
          oscillator.stop = (when) => {
            tone.stop = when;
            stop(when);
          };
          return oscillator;
        };
      },
    });
    await web.settle(page);
    await openDialogByKeyboard();
    await web.click(page, ...buttonAide);
    await page.waitForFunction(() => window.tones.length === 7 && window.tones[6].stop !== undefined);
    const tones = await page.evaluate(() => window.tones);
    const asked = [1, 2, 3, 4, 5, 6, 7].map((n) => ({ hz: 100 * n, ms: 20 * n }));
    assert.deepEqual(tones.map((t) => ({ hz: t.hz, ms: Math.round((t.stop - t.start) * 1000 * 1000) / 1000 })),
                     asked);
    assert.ok(tones.every((t) => t.type === "square"));
    // The program waited for each tone before asking for the next.
    for (let i = 1; i < tones.length; ++i) {
      const gap = tones[i].startedAt - tones[i - 1].startedAt;
      assert.ok(gap >= asked[i - 1].ms - 1, `tone ${i} began ${gap} ms after the one before`);
    }
    // Nothing else changed: the operands are still zero.
    assert.equal(await web.pixel(page, ...stroke), web.black);
  });
});

describe("the About box", () => {
  it("opens from the Aide menu and closes with its OK", async () => {
    const titleBar = [250, 222];
    const before = await web.pixel(page, ...titleBar);
    await web.chord(page, ["Alt", "a"]);
    await web.press(page, "p");
    assert.notEqual(await web.pixel(page, ...titleBar), before, "the box is shown");
    await web.click(page, 255, 52);
    assert.equal(await web.pixel(page, ...titleBar), before, "the box is gone");
  });
});

describe("text", () => {
  it("takes é, drops what code page 850 cannot hold, and goes through the clipboard", async () => {
    const origin = new URL(session.server.url).origin;
    // Firefox lets the page read it through its settings (support.mjs).
    if (web.engine === "chromium") {
      await session.browser.browser.defaultBrowserContext().overridePermissions(origin, ["clipboard-read",
        "clipboard-write", "clipboard-sanitized-write"]);
    }
    await openDialogByKeyboard();
    await web.type(page, "é€2");
    await web.chord(page, ["Shift", "Home"]);
    await web.chord(page, ["Control", "c"]);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "é2");

    await page.evaluate(() => navigator.clipboard.writeText("12"));
    await web.press(page, "Tab");
    await web.chord(page, ["Control", "v"]);
    await web.chord(page, ["Shift", "Home"]);
    await web.chord(page, ["Control", "x"]);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "12");
  });

  // Firefox gives a page's listeners a clipboard of its own, not the one a
  // script built the event with, so the pasted text cannot be made up there.
  it("cuts a paste at 16 MB of UTF-8, never inside a character", {
    skip: web.engine === "firefox" && "Firefox hands no made-up clipboard data to a listener",
  }, async () => {
    const kept = await page.evaluate(() => {
      const keys = document.getElementById("keys");
      const event = (type, data) => new ClipboardEvent(type, { clipboardData: data, bubbles: true, cancelable: true });
      const pasted = new DataTransfer();
      pasted.setData("text/plain", "a".repeat((16 << 20) - 1) + "é" + "b");
      keys.dispatchEvent(event("paste", pasted));
      const copied = new DataTransfer();
      keys.dispatchEvent(event("copy", copied));
      const text = copied.getData("text/plain");
      return { length: text.length, last: text.slice(-1) };
    });
    assert.deepEqual(kept, { length: (16 << 20) - 1, last: "a" });
  });
});
