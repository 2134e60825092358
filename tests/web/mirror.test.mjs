// The page's mirror of the program's windows (web/mirror.js): what a screen
// reader finds in the accessibility tree and what it can do there, and a
// phone's road by taps alone with its on-screen keyboard's input events.
// Desktop points are those of the program's own session scripts
// (tests/sessions), origin lower left.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import * as web from "./support.mjs";

const { menuCalcul, itemHypotenuse, fieldX, fieldY, buttonOk, triangle } = web.points;

const session = web.pageSession();
let page;

// A page with the program running, opened at `viewport` when given.
async function open(viewport) {
  // Which pointer event was being dispatched, from its first listener to
  // its last, when each element took the focus.
  const beforeLoad = () => {
    window.focusLog = [];
    let dispatching = null;
    for (const type of ["pointerdown", "pointerup"]) {
      window.addEventListener(type, () => { dispatching = type; }, true);
      window.addEventListener(type, () => { dispatching = null; });
    }
    document.addEventListener("focusin", (e) => window.focusLog.push({ id: e.target.id, during: dispatching }), true);
  };
  page = await session.open({ viewport, beforeLoad });
  await web.settle(page);
}

// --- the accessibility tree ---------------------------------------------------
// The tree as the browser's accessibility snapshot gives it, where the
// engine has one (Chromium, over its DevTools protocol). Elsewhere the
// nodes are found through ARIA queries, which search the same tree, and
// their properties read from what the page tells it.
function flatten(node, out = []) {
  if (!node) return out;
  out.push(node);
  for (const child of node.children || []) flatten(child, out);
  return out;
}
async function snapshot() {
  try {
    return flatten(await page.accessibility.snapshot({ interestingOnly: true }));
  } catch {
    return null;
  }
}
// The roles the engines' trees may give the element of role="img".
const roleQueries = { image: ["img", "image", "graphic"] };
async function queried(role, name) {
  const handles = [];
  for (const asked of roleQueries[role] || [role]) handles.push(...await page.$$(`aria/${name}[role="${asked}"]`));
  return Promise.all(handles.map((handle) => handle.evaluate((e, r, n) => {
    const flag = (attribute) => (e.getAttribute(attribute) === null ? undefined : e.getAttribute(attribute) === "true");
    const node = { role: r, name: n, keyshortcuts: e.getAttribute("aria-keyshortcuts") || undefined,
                   haspopup: e.getAttribute("aria-haspopup") || undefined, expanded: flag("aria-expanded"),
                   disabled: flag("aria-disabled") };
    if (e.tagName === "INPUT") Object.assign(node, { value: e.value, readonly: e.readOnly });
    if (document.activeElement === e) node.focused = true;
    return node;
  }, role, name)));
}
// The one node of that role and name.
async function only(role, name) {
  const nodes = await snapshot();
  const found = nodes ? nodes.filter((n) => n.role === role && n.name === name) : await queried(role, name);
  assert.equal(found.length, 1, `one ${role} "${name}"`);
  return found[0];
}
async function none(role, name) {
  const nodes = await snapshot();
  const found = nodes ? nodes.filter((n) => n.role === role && n.name === name) : await queried(role, name);
  return found.length === 0;
}
// What the polite live region says.
async function announced() {
  const nodes = await snapshot();
  if (nodes) return flatten(nodes.find((n) => n.role === "status")).map((n) => n.name).filter(Boolean).join(" ");
  const status = await page.$('aria/[role="status"]');
  return status ? status.evaluate((e) => (e.getAttribute("aria-live") === "polite" ? e.textContent : "")) : "";
}

// What assistive technology does: a DOM click or focus on the element that
// an ARIA query finds, not a pointer on the canvas.
async function activate(query) {
  const element = await page.waitForSelector(query);
  await element.evaluate((e) => e.click());
  await web.settle(page);
}
async function focus(query) {
  const element = await page.waitForSelector(query);
  await element.evaluate((e) => e.focus());
  await web.settle(page);
}
async function activeLabel() {
  return page.evaluate(() => {
    const e = document.activeElement;
    const by = e.getAttribute("aria-labelledby");
    return `${e.getAttribute("role") || e.tagName.toLowerCase()} ${by ? document.getElementById(by).textContent : e.textContent}`;
  });
}

async function expectTriangle() {
  assert.equal(await web.pixel(page, ...triangle.corner), web.black);
  assert.equal(await web.pixel(page, ...triangle.hypotenuse), web.black);
  assert.equal(await web.pixel(page, ...triangle.inside), web.white);
}

describe("a screen reader", () => {
  it("finds the menus, the labelled fields, the buttons and the result, and works them", async () => {
    await open();
    const menu = await only("menuitem", "Calcul");
    assert.equal(menu.keyshortcuts, "Alt+C");
    assert.equal(menu.haspopup, "menu");
    assert.equal((await only("menuitem", "Termine")).keyshortcuts, "Alt+T");

    await activate('aria/Calcul[role="menuitem"]');
    assert.equal((await only("menuitem", "Calcul")).expanded, true);
    await only("menu", "Calcul");
    assert.equal((await only("menuitem", "Exposant")).keyshortcuts, "E");

    await activate('aria/Hypoténuse[role="menuitem"]');
    await only("dialog", "hypoténuse");
    assert.equal((await only("textbox", "X:")).focused, true, "the dialog's first field has the focus, in the page too");
    await only("textbox", "Y:");
    assert.equal((await only("textbox", "Résultat")).readonly, true);
    await only("button", "OK");
    assert.equal((await only("menuitem", "Calcul")).disabled, true, "the menus are disabled under the dialog");

    // Typing goes into the field that has the focus; the program's focus
    // follows the page's, and the page's follows the program's.
    await web.type(page, "3");
    await focus('aria/Y:[role="textbox"]');
    await web.type(page, "4");
    await web.press(page, "Tab");
    assert.equal(await activeLabel(), "button Termine");
    await focus('aria/X:[role="textbox"]');
    assert.equal(await activeLabel(), "input X:");
    await web.type(page, "0");
    await web.press(page, "Backspace");
    assert.equal((await only("textbox", "X:")).value, "3");
    assert.equal((await only("textbox", "Y:")).value, "4");

    await activate('aria/OK[role="button"]');
    await expectTriangle();
    assert.equal((await only("textbox", "Résultat")).value, "5.000000");
    assert.equal(await announced(), "Résultat : 5.000000");
    await only("image", "Triangle rectangle de côtés 3 et 4, d'hypoténuse 5.");
  });

  it("is asked the quit question, and answers it", async () => {
    await open();
    await activate('aria/Termine[role="menuitem"]');
    await only("alertdialog", "Juste pour être certain...");
    assert.equal((await only("button", "Oui")).keyshortcuts, "O");
    assert.equal(await activeLabel(), "button Oui");
    await activate('aria/Non[role="button"]');
    assert.ok(await none("alertdialog", "Juste pour être certain..."));
  });

  it("finds each element over its window, at every scale", async () => {
    for (const scale of [1, 2, 3]) {
      await open({ width: 640 * scale + 20, height: 480 * scale + 20 });
      await web.chord(page, ["Alt", "c"]);
      await web.press(page, "h");
      for (const [query, point] of [['aria/OK[role="button"]', buttonOk], ['aria/X:[role="textbox"]', fieldX],
                                    ['aria/Y:[role="textbox"]', fieldY]]) {
        const box = await (await page.waitForSelector(query)).boundingBox();
        const at = await web.pagePoint(page, ...point);
        assert.ok(at.x > box.x && at.x < box.x + box.width && at.y > box.y && at.y < box.y + box.height,
                  `${query} lies over its window at scale ${scale}`);
      }
    }
  });
});

describe("a phone", () => {
  const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  // A browser whose primary pointer is a finger (Firefox learns it only at
  // its start), in place of the shared one while these run.
  let shared;
  before(async () => {
    shared = session.browser;
    session.browser = await web.launchBrowser({ width: phone.width, height: phone.height, touch: true });
  });
  after(async () => {
    await session.browser?.close();
    session.browser = shared;
  });

  // A tap at a desktop point, the page scrolled first when the point lies
  // outside the screen.
  async function tap(x, y) {
    let at = await web.pagePoint(page, x, y);
    if (at.x < 0 || at.y < 0 || at.x >= phone.width || at.y >= phone.height) {
      await page.evaluate((dx, dy) => window.scrollBy(dx, dy), at.x - phone.width / 2, at.y - phone.height / 2);
      at = await web.pagePoint(page, x, y);
    }
    await page.touchscreen.tap(at.x, at.y);
    await web.settle(page);
  }
  // What an on-screen keyboard sends to the focused element: beforeinput,
  // then input when the page let the change happen.
  async function keyboard(inputType, data = null) {
    await page.evaluate((type, text) => {
      const target = document.activeElement;
      const init = { inputType: type, data: text, bubbles: true, cancelable: true, composed: true };
      if (target.dispatchEvent(new InputEvent("beforeinput", init))) target.dispatchEvent(new InputEvent("input", init));
    }, inputType, data);
    await web.settle(page);
  }
  const editableFocused = () =>
    page.evaluate(() => document.activeElement.matches("input, textarea, [contenteditable]"));

  // An engine that cannot make the page see a touch screen cannot run
  // these roads.
  async function openPhone(t) {
    await open(phone);
    const touch = await page.evaluate(() => matchMedia("(pointer: coarse)").matches);
    if (!touch) t.skip("this engine does not emulate a touch screen");
    return touch;
  }

  it("goes by taps alone, typing on its own keyboard", async (t) => {
    if (!(await openPhone(t))) return;
    assert.equal(await editableFocused(), false, "nothing editable takes the focus at load");
    await tap(...menuCalcul);
    assert.equal(await editableFocused(), false, "a tap on a menu opens no keyboard");
    await tap(...itemHypotenuse);

    await tap(...fieldY);
    const tapped = await page.evaluate(() => window.focusLog[window.focusLog.length - 1]);
    assert.equal(await activeLabel(), "input Y:");
    assert.ok(["pointerdown", "pointerup"].includes(tapped.during),
              `the field's element took the focus within the tap (during ${tapped.during})`);
    assert.equal(await page.evaluate(() => document.activeElement.inputMode), "text");
    await keyboard("insertText", "4");
    await keyboard("insertText", "7");
    await keyboard("deleteContentBackward");
    // The keyboard closed by the phone (its back key): a tap on the field,
    // which still has the program's focus, opens it again.
    await page.evaluate(() => document.activeElement.blur());
    await tap(...fieldY);
    assert.equal(await activeLabel(), "input Y:");

    await tap(...fieldX);
    assert.equal(await activeLabel(), "input X:");
    await keyboard("insertText", "-3");
    await keyboard("insertText", "9");
    await keyboard("deleteContentBackward");
    // The cursor to the start, then Delete takes the minus.
    await page.keyboard.press("Home");
    await keyboard("deleteContentForward");
    assert.equal((await only("textbox", "X:")).value, "3");
    assert.equal((await only("textbox", "Y:")).value, "4");

    await tap(...buttonOk);
    assert.equal(await editableFocused(), false, "the keyboard goes away when the focus leaves the fields");
    await expectTriangle();
  });

  it("sends an input method's composed text once", async (t) => {
    if (!(await openPhone(t))) return;
    await tap(...menuCalcul);
    await tap(...itemHypotenuse);
    await tap(...fieldX);
    await page.evaluate(() => {
      const target = document.activeElement;
      target.dispatchEvent(new CompositionEvent("compositionstart", { bubbles: true, data: "" }));
      for (const text of ["1", "12"]) {
        target.dispatchEvent(new InputEvent("beforeinput", { inputType: "insertCompositionText", data: text,
                                                             isComposing: true, bubbles: true }));
        target.value = text;
        target.dispatchEvent(new InputEvent("input", { inputType: "insertCompositionText", data: text,
                                                       isComposing: true, bubbles: true }));
      }
      target.dispatchEvent(new CompositionEvent("compositionend", { bubbles: true, data: "12" }));
    });
    await web.settle(page);
    assert.equal((await only("textbox", "X:")).value, "12");
  });
});
