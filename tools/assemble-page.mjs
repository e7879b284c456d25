// Puts the browser page together as one self-contained HTML file: the page's template with the
// program's loader script, its wasm module (gzip, base64), the sound worklet's source, the
// constants of the page's bridge and the page's script written into it.
// Usage: node assemble-page.mjs TEMPLATE GLUE_JS WASM WORKLET_JS BRIDGE_H PAGE_JS OUTPUT
import { readFileSync, writeFileSync } from "node:fs";
import { gzipSync } from "node:zlib";

const usage = "usage: node assemble-page.mjs TEMPLATE GLUE_JS WASM WORKLET_JS BRIDGE_H PAGE_JS OUTPUT";
const [template, glue, wasm, worklet, bridgeHeader, pageScript, output] = process.argv.slice(2);
if (!output) {
  console.error(usage);
  process.exit(2);
}

function fail(message) {
  console.error(`assemble-page.mjs: ${message}`);
  process.exit(1);
}

// The constants that the page and the program share, read from the program's header so that
// they have one source: each `inline constexpr int kName = 1;` and `inline constexpr const char*
// kName = "text";` by its name, each `enum class Name : int { a = 0, ... };` as an object of its
// names. A value of any other shape is refused rather than guessed at.
function bridgeConstants(path) {
  const text = readFileSync(path, "utf8");
  const lineOf = (index) => text.slice(0, index).split("\n").length;
  const constants = {};
  const declarations = /inline constexpr (int|const char\*) (\w+) = ([^;]*);/g;
  for (const [whole, type, name, value] of text.matchAll(declarations)) {
    const literal = type === "int" ? /^-?\d+$/ : /^"[^"\\]*"$/;
    if (!literal.test(value)) {
      fail(`${path}:${lineOf(text.indexOf(whole))}: ${name} is not a plain literal`);
    }
    constants[name] = JSON.parse(value);
  }
  for (const [whole, name, body] of text.matchAll(/enum class (\w+) : int \{([^}]*)\};/g)) {
    constants[name] = {};
    for (const enumerator of body.split(",").filter((each) => each.trim() !== "")) {
      const parts = /^\s*(\w+) = (-?\d+)\s*$/.exec(enumerator);
      if (!parts) {
        fail(`${path}:${lineOf(text.indexOf(whole))}: ${name}'s enumerators need a value each`);
      }
      constants[name][parts[1]] = Number(parts[2]);
    }
  }
  return constants;
}

const parts = {
  "/*QUINZELOT_GLUE*/": readFileSync(glue, "utf8"),
  "/*QUINZELOT_WASM*/": gzipSync(readFileSync(wasm), { level: 9 }).toString("base64"),
  "/*QUINZELOT_WORKLET*/": JSON.stringify(readFileSync(worklet, "utf8")),
  "/*QUINZELOT_BRIDGE*/": JSON.stringify(bridgeConstants(bridgeHeader)),
  "/*QUINZELOT_PAGE*/": readFileSync(pageScript, "utf8"),
};
let html = readFileSync(template, "utf8");
for (const [mark, text] of Object.entries(parts)) {
  if (!html.includes(mark)) {
    fail(`${template} has no ${mark}`);
  }
  // A function, so that "$" in the text is never taken for a replacement pattern.
  html = html.replace(mark, () => text);
}
writeFileSync(output, html);
