// The page as something to keep: installable (manifest, icons), its files
// kept by its service worker so that it starts without the network, from
// the site's root or any folder of it; and, opened from a file, a word on
// how to serve it instead.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { cp, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import * as web from "./support.mjs";

const stroke = [412, 122];

let browser;
before(async () => {
  browser = await web.launchBrowser({ width: 800, height: 600 });
});
after(async () => {
  await browser?.close();
});

// The page's service worker in charge and its files kept.
async function kept(page) {
  return page.evaluate(async () => {
    const late = new Promise((_, fail) => setTimeout(() => fail(new Error("no service worker took over")), 20000));
    const registration = await Promise.race([navigator.serviceWorker.ready, late]);
    // ready can come before the worker controls this page (claim()).
    if (!navigator.serviceWorker.controller) {
      await Promise.race([late, new Promise((done) => navigator.serviceWorker.addEventListener("controllerchange", done,
                                                                                             { once: true }))]);
    }
    return { scope: registration.scope, caches: await caches.keys() };
  });
}

async function opensTheDialog(page) {
  await web.chord(page, ["Alt", "c"]);
  await web.press(page, "h");
  assert.equal(await web.pixel(page, ...stroke), web.black, "the dialog's zero operands' stroke");
}

describe("offline", () => {
  for (const prefix of ["/", "/un/sous-dossier/"]) {
    it(`starts without the network after one visit, served from ${prefix}`, async () => {
      const server = await web.startServer(web.pageDir, { prefix });
      const { page, errors } = await web.openPage(browser.browser, server.url);
      try {
        const { scope, caches } = await kept(page);
        assert.equal(scope, server.url, "the worker keeps the folder of the page");
        assert.equal(caches.length, 1);
        // It keeps every file a server of the page serves (the worker aside).
        const keptFiles = await page.evaluate(async (name) => {
          const cache = await window.caches.open(name);
          return (await cache.keys()).map((request) => request.url).sort();
        }, caches[0]);
        const staged = readdirSync(web.pageDir).filter((name) => name !== "sw.js")
          .map((name) => server.url + (name === "index.html" ? "" : name)).sort();
        assert.deepEqual(keptFiles, staged);
        // Everything the page and its worker asked for is in its folder.
        assert.ok(server.requests.every((path) => path.startsWith(prefix)), `asked for ${server.requests}`);
        // Its manifest starts the app in that folder, whatever the folder.
        const manifest = await page.evaluate(async () => {
          const link = document.querySelector("link[rel=manifest]").href;
          const body = await (await fetch(link)).json();
          return { start: new URL(body.start_url, link).href, scope: new URL(body.scope, link).href };
        });
        assert.deepEqual(manifest, { start: server.url, scope: server.url });
        assert.deepEqual(errors, []);

        await server.close();
        await page.reload();
        await web.waitForFrame(page);
        await web.settle(page);
        await opensTheDialog(page);
        // Every file the page loads was kept.
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
        await server.close();
      }
    });
  }

  it("keeps one cache a folder: a new build's worker drops the old one, not another folder's", async () => {
    const dir = await mkdtemp(join(tmpdir(), "calcul-site-"));
    await cp(web.pageDir, dir, { recursive: true });
    const server = await web.startServer(dir);
    const { page } = await web.openPage(browser.browser, server.url);
    try {
      const first = (await kept(page)).caches;
      await page.evaluate(() => caches.open("calcul /ailleurs/ 0123456789abcdef"));
      // A new build: a new worker with its own list and hash.
      const worker = join(dir, "sw.js");
      const text = await readFile(worker, "utf8");
      const build = /const BUILD = "([0-9a-f]+)"/.exec(text)[1];
      await writeFile(worker, text.replace(build, "fedcba9876543210"));
      const now = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const next = registration.installing || registration.waiting;
        if (next) await new Promise((done) => next.addEventListener("statechange", () => {
          if (next.state === "activated") done();
        }));
        return (await caches.keys()).sort();
      });
      assert.deepEqual(first, ["calcul / " + build]);
      assert.deepEqual(now, ["calcul / fedcba9876543210", "calcul /ailleurs/ 0123456789abcdef"]);
    } finally {
      await page.close();
      await server.close();
      await rm(dir, { recursive: true, force: true });
    }
  });
});

describe("installing", () => {
  it("is installable: no installability error, no manifest error", {
    skip: web.engine !== "chromium" && "only Chromium tells why a page cannot be installed",
  }, async () => {
    const server = await web.startServer();
    const { page } = await web.openPage(browser.browser, server.url);
    try {
      await kept(page);
      const cdp = await page.createCDPSession();
      const manifest = await cdp.send("Page.getAppManifest");
      assert.deepEqual(manifest.errors, []);
      assert.deepEqual((await cdp.send("Page.getInstallabilityErrors")).installabilityErrors, []);
    } finally {
      await page.close();
      await server.close();
    }
  });

  // Every icon of the manifest is as large as it says, and is icon 1 (the
  // favicon) enlarged by whole blocks; the maskable one has it at half size
  // in the middle of an opaque square, inside the circle a launcher keeps.
  it("has icon 1 at every size the manifest names", async () => {
    const server = await web.startServer();
    const { page } = await web.openPage(browser.browser, server.url);
    try {
      const faults = await page.evaluate(async () => {
        const pixels = async (src) => {
          const image = new Image();
          image.src = src;
          await image.decode();
          const canvas = document.createElement("canvas");
          canvas.width = image.naturalWidth;
          canvas.height = image.naturalHeight;
          const context = canvas.getContext("2d");
          context.drawImage(image, 0, 0);
          return { size: canvas.width, data: context.getImageData(0, 0, canvas.width, canvas.height).data };
        };
        const favicon = await pixels(document.querySelector("link[rel=icon]").href);
        const link = document.querySelector("link[rel=manifest]").href;
        const manifest = await (await fetch(link)).json();
        const out = [];
        if (favicon.size !== 32) out.push(`favicon ${favicon.size} px`);
        const purposes = new Set();
        for (const icon of manifest.icons) {
          const got = await pixels(new URL(icon.src, link).href);
          purposes.add(`${icon.purpose} ${icon.sizes}`);
          if (`${got.size}x${got.size}` !== icon.sizes) out.push(`${icon.src}: ${got.size} px, named ${icon.sizes}`);
          const maskable = icon.purpose === "maskable";
          const block = maskable ? got.size / 64 : got.size / 32;
          const margin = maskable ? got.size / 4 : 0;
          let wrong = 0;
          for (let y = 0; y < got.size; ++y) {
            for (let x = 0; x < got.size; ++x) {
              const fx = Math.floor((x - margin) / block), fy = Math.floor((y - margin) / block);
              const inside = fx >= 0 && fy >= 0 && fx < 32 && fy < 32;
              const i = 4 * (y * got.size + x);
              const j = 4 * (fy * 32 + fx);
              let want = [255, 255, 255, 255];
              if (inside && (favicon.data[j + 3] || !maskable)) want = favicon.data.slice(j, j + 4);
              if (!inside && !maskable) want = [0, 0, 0, 0];
              const same = want[3] === 0 ? got.data[i + 3] === 0
                                         : [0, 1, 2, 3].every((k) => got.data[i + k] === want[k]);
              if (!same) ++wrong;
            }
          }
          if (wrong) out.push(`${icon.src}: ${wrong} pixels not those of icon 1`);
        }
        return { out, purposes: [...purposes].sort() };
      });
      assert.deepEqual(faults, { out: [], purposes: ["any 192x192", "any 512x512", "maskable 512x512"] });
    } finally {
      await page.close();
      await server.close();
    }
  });
});

describe("opened from a file", () => {
  it("says in French that it must be served, and how, and starts nothing", async () => {
    const page = await browser.browser.newPage();
    try {
      await page.goto(pathToFileURL(join(web.pageDir, "index.html")).href);
      await page.waitForFunction(() => !document.getElementById("ended").hidden);
      const shown = await page.evaluate(() => ({
        text: document.getElementById("ended-text").textContent,
        restart: !document.getElementById("again").hidden,
        runs: window.calculPage.runs,
      }));
      assert.match(shown.text, /^Calcul doit être servi par un serveur web/);
      assert.match(shown.text, /python3 -m http\.server 8080/);
      assert.match(shown.text, /make serve-web/);
      assert.deepEqual({ restart: shown.restart, runs: shown.runs }, { restart: false, runs: 0 });
    } finally {
      await page.close();
    }
  });
});
