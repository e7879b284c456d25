// Puts the browser page together as one self-contained HTML file: the page's template with the
// program's loader script, its wasm module (gzip, base64), the sound worklet's source and the
// page's script written into it.
// Usage: node assemble-page.mjs TEMPLATE GLUE_JS WASM WORKLET_JS PAGE_JS OUTPUT
import { readFileSync, writeFileSync } from "node:fs";
import { gzipSync } from "node:zlib";

const [template, glue, wasm, worklet, pageScript, output] = process.argv.slice(2);
if (!output) {
  console.error("usage: node assemble-page.mjs TEMPLATE GLUE_JS WASM WORKLET_JS PAGE_JS OUTPUT");
  process.exit(2);
}
const parts = {
  "/*QUINZELOT_GLUE*/": readFileSync(glue, "utf8"),
  "/*QUINZELOT_WASM*/": gzipSync(readFileSync(wasm), { level: 9 }).toString("base64"),
  "/*QUINZELOT_WORKLET*/": JSON.stringify(readFileSync(worklet, "utf8")),
  "/*QUINZELOT_PAGE*/": readFileSync(pageScript, "utf8"),
};
let html = readFileSync(template, "utf8");
for (const [mark, text] of Object.entries(parts)) {
  if (!html.includes(mark)) {
    console.error(`assemble-page.mjs: ${template} has no ${mark}`);
    process.exit(1);
  }
  // A function, so that "$" in the text is never taken for a replacement pattern.
  html = html.replace(mark, () => text);
}
writeFileSync(output, html);
