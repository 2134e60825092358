// node minify.cjs IN OUT: the page's own scripts, made small for the wire
// by terser (Debian's node-terser). A .js file is minified whole; in an
// .html file, each inline <script> is, and the rest is left as written.
// Names are shortened only inside each script's own functions, so what the
// page's scripts share (window.calculView, window.CalculMirror, the ids of
// the page) keeps its name.
"use strict";
const fs = require("fs");
const { minify } = require("terser");

const options = { compress: { passes: 2 }, mangle: true, format: { comments: false } };

async function small(code) {
  const result = await minify(code, options);
  if (typeof result.code !== "string") throw new Error("terser gave nothing");
  return result.code;
}

async function main() {
  const [input, output] = process.argv.slice(2);
  if (!input || !output) throw new Error("usage: node minify.cjs IN OUT");
  const text = fs.readFileSync(input, "utf8");
  let out;
  if (input.endsWith(".html")) {
    const parts = [];
    const inline = /<script>([\s\S]*?)<\/script>/g;
    let last = 0;
    for (let m; (m = inline.exec(text)) !== null;) {
      parts.push(text.slice(last, m.index), "<script>", await small(m[1]), "</script>");
      last = inline.lastIndex;
    }
    parts.push(text.slice(last));
    out = parts.join("");
  } else {
    out = await small(text);
  }
  fs.writeFileSync(output + ".part", out);
  fs.renameSync(output + ".part", output);
}

main().catch((error) => {
  console.error(`minify.cjs: ${error.message}`);
  process.exit(1);
});
