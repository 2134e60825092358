// docs/web.png: the page in headless Chromium with the calculation of 3 and
// 4 done, the dialog still open. After make web:
//   node bench/web/screenshot.mjs [docs/web.png]
import * as web from "../../tests/web/support.mjs";

const file = process.argv[2] || "docs/web.png";
const server = await web.startServer();
// Room for the desktop at scale 1, with the page's black round it.
const chromium = await web.launchBrowser({ width: 680, height: 520 });
try {
  const { page, errors } = await web.openPage(chromium.browser, server.url);
  await web.settle(page);
  await web.chord(page, ["Alt", "c"]);
  await web.press(page, "h");
  await web.type(page, "3");
  await web.press(page, "Tab");
  await web.type(page, "4");
  await web.click(page, 201, 64);
  await page.screenshot({ path: file });
  if (errors.length) throw new Error(`the page said: ${errors.join("; ")}`);
} finally {
  await chromium.close();
  await server.close();
}
