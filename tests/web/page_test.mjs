// The browser page in headless Chromium, driven as a player would: keys, mouse and touch. What
// it draws is compared with the native headless runner's screenshots of the same input.
// Environment: QUINZELOT_PAGE (the HTML file), QUINZELOT_NATIVE (build/quinzelot),
// QUINZELOT_PLAYWRIGHT (folder of node_modules with playwright-core), CHROMIUM.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { readPng } from "./png.mjs";

const require = createRequire(join(process.env.QUINZELOT_PLAYWRIGHT, "/"));
const { chromium } = require("playwright-core");
const pageUrl = pathToFileURL(process.env.QUINZELOT_PAGE).href;
const work = mkdtempSync(join(tmpdir(), "quinzelot-page-"));

let browser;
let server;
let servedUrl;
const pageErrors = [];

before(async () => {
  // A plain static server on the loopback address: the page needs no headers of its own.
  server = createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(readFileSync(process.env.QUINZELOT_PAGE));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  servedUrl = `http://127.0.0.1:${server.address().port}/quinzelot.html`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: ["--autoplay-policy=no-user-gesture-required"],
  });
});
after(async () => {
  await browser?.close();
  server?.close();
  rmSync(work, { recursive: true, force: true });
});

async function openPage(url, options) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.on("pageerror", (error) => pageErrors.push(error.message));
  await page.goto(url);
  return page;
}

// Runs the native headless runner on SCRIPT in a fresh folder; returns the folder and status.
let runs = 0;
function runNative(script) {
  const folder = join(work, `native-${++runs}`);
  spawnSync("mkdir", ["-p", folder]);
  writeFileSync(join(folder, "script"), script);
  const run = spawnSync(process.env.QUINZELOT_NATIVE, ["--headless", "script"], { cwd: folder });
  return { folder, status: run.status, stderr: run.stderr.toString() };
}

async function canvasPicture(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = [];
    for (let i = 0; i < data.length; i += 4) rgb.push(data[i], data[i + 1], data[i + 2]);
    return { width: canvas.width, height: canvas.height, rgb };
  });
}

// The box around the pixels where two pictures differ, or null where they are equal.
function differenceBox(a, b) {
  assert.equal(`${a.width}x${a.height}`, `${b.width}x${b.height}`, "the pictures' sizes");
  let box = null;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 3;
      if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) {
        box = box ?? { left: x, top: y, right: x, bottom: y };
        box.left = Math.min(box.left, x);
        box.right = Math.max(box.right, x);
        box.top = Math.min(box.top, y);
        box.bottom = Math.max(box.bottom, y);
      }
    }
  }
  return box;
}

// Text screens may differ in the blinking cursor's cell alone.
function assertSameTextScreen(actual, expected) {
  const box = differenceBox(actual, expected);
  if (box) {
    assert.ok(box.right - box.left < 8 && box.bottom - box.top < 8,
              `the pictures differ beyond one character cell: ${JSON.stringify(box)}`);
  }
}

async function waitFor(what, condition, timeoutMs = 15000) {
  const start = Date.now();
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() - start > timeoutMs) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const isWhite = (picture, x, y) => {
  const i = (y * picture.width + x) * 3;
  return picture.rgb[i] === 255 && picture.rgb[i + 1] === 255 && picture.rgb[i + 2] === 255;
};
// The gun's column: its base on row 199 three pixels wide, its tip on row 198 above the middle.
function gunColumn(picture) {
  if (picture.width !== 320) return null;
  for (let x = 0; x + 2 < 320; x++) {
    if (isWhite(picture, x, 199) && isWhite(picture, x + 1, 199) && isWhite(picture, x + 2, 199) &&
        isWhite(picture, x + 1, 198) && !isWhite(picture, x, 198)) {
      return x;
    }
  }
  return null;
}
// The rows just above the gun, where a shot shows first.
const SHOT_ROWS = [170, 197];
// A column of the field with nothing in those rows, away from the edges. The shot climbs in
// the column of the gun's left end.
function clearColumn(picture) {
  for (let x = 30; x < 290; x++) {
    let clear = true;
    for (let y = SHOT_ROWS[0]; y < SHOT_ROWS[1] && clear; y++) {
      const i = (y * 320 + x) * 3;
      clear = picture.rgb[i] === 0 && picture.rgb[i + 1] === 0 && picture.rgb[i + 2] === 0;
    }
    if (clear) return x;
  }
  assert.fail("no clear column in the field");
}
// Watches every picture the program hands the page from now on for a mark in those rows of
// `column`: a shot climbs them within a frame or two, quicker than the canvas can be polled.
async function watchForShot(page, column) {
  await page.evaluate(([x, rows]) => {
    const state = window.quinzelotPage;
    const show = state.showPicture;
    state.shotSeen = false;
    state.showPicture = (rgb, width, height) => {
      show(rgb, width, height);
      for (let y = rows[0]; width === 320 && y < rows[1]; y++) {
        const i = (y * 320 + x) * 3;
        if (rgb[i] || rgb[i + 1] || rgb[i + 2]) state.shotSeen = true;
      }
    };
  }, [column, SHOT_ROWS]);
}
async function waitForShot(page, column) {
  await waitFor(`a shot in column ${column}`,
                () => page.evaluate(() => window.quinzelotPage.shotSeen), 5000);
}

// Where the middle of game pixel (x, y) is on the page.
async function pagePoint(page, x, y) {
  const box = await page.locator("#screen").boundingBox();
  return { x: box.x + (x + 0.5) * box.width / 320, y: box.y + (y + 0.5) * box.height / 200 };
}

async function downloadRecording(page, name) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#recording")]);
  const path = join(work, name);
  await download.saveAs(path);
  return readFileSync(path, "utf8");
}

const titleScript = "wait 200\ntype 3\nkey Enter\nwait 500\nscreenshot title.png\n";
let mouse;

test("the difficulty prompt is drawn as the native runner draws it", async () => {
  // Opened from the disk.
  mouse = await openPage(pageUrl, { viewport: { width: 1000, height: 700 } });
  const native = runNative("wait 300\nscreenshot prompt.png\n");
  const expected = readPng(join(native.folder, "prompt.png"));
  assert.equal(`${expected.width}x${expected.height}`, "640x200");
  const drawn = await waitFor("the prompt", async () => {
    const picture = await canvasPicture(mouse);
    return picture.rgb.some((v) => v !== 0) ? picture : null;
  });
  assertSameTextScreen(drawn, expected);
  assert.match(await mouse.locator("#status").innerText(), /sound/i);
});

test("3 and Enter give the title exactly as the native screenshot", async () => {
  await mouse.keyboard.type("3");
  await mouse.keyboard.press("Enter");
  const expected = readPng(join(runNative(titleScript).folder, "title.png"));
  await waitFor("the title", async () => {
    const picture = await canvasPicture(mouse);
    return picture.width === 320 && differenceBox(picture, expected) === null;
  });
  assert.equal(await mouse.locator("#status").innerText(), "", "the sound runs after the keys");
});

test("the recording so far replays natively to the same title", async () => {
  const recording = await downloadRecording(mouse, "title-recording.txt");
  assert.match(recording, /^clock \d\d:\d\d:\d\d\.\d\d$/m);
  const replay = runNative(recording + "wait 100\nscreenshot replay.png\n");
  assert.equal(replay.status, 0, replay.stderr);
  const replayed = readPng(join(replay.folder, "replay.png"));
  assert.equal(differenceBox(await canvasPicture(mouse), replayed), null);
});

let title;
test("a click starts the round", async () => {
  title = await canvasPicture(mouse);
  const point = await pagePoint(mouse, 160, 100);
  await mouse.mouse.move(point.x, point.y);
  await mouse.mouse.down();
  await mouse.mouse.up();
  await waitFor("the field", async () => differenceBox(await canvasPicture(mouse), title) !== null);
});

let aim;
test("the gun follows the pointer", async () => {
  aim = clearColumn(await canvasPicture(mouse));
  for (const x of [40, 250, aim]) {
    const point = await pagePoint(mouse, x, 150);
    await mouse.mouse.move(point.x, point.y, { steps: 4 });
    await waitFor(`the gun at column ${x}`, async () => gunColumn(await canvasPicture(mouse)) === x);
  }
});

test("a held button fires", async () => {
  await waitFor(`the gun at column ${aim}`, async () => gunColumn(await canvasPicture(mouse)) === aim);
  await watchForShot(mouse, aim);
  await mouse.mouse.down();
  await waitForShot(mouse, aim);
  await mouse.mouse.up();
});

test("by touch: the keypad, a tap to start, taps fire, and N ends the game", async () => {
  // Served by a static web server.
  const touch = await openPage(servedUrl, { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
  assert.ok(await touch.locator("#keypad").isVisible(), "the keypad shows on a touch device");
  const canvasBox = await touch.locator("#screen").boundingBox();
  const keypadBox = await touch.locator("#keypad").boundingBox();
  assert.ok(canvasBox.x + canvasBox.width <= keypadBox.x && keypadBox.x + keypadBox.width <= 844 &&
            canvasBox.y + canvasBox.height <= 390, "picture and keypad fit a phone held sideways");
  const key = (label) => touch.locator("#keypad button", { hasText: label }).first().tap();
  await waitFor("the prompt", async () => (await canvasPicture(touch)).rgb.some((v) => v !== 0));
  await key("5");
  await key("Enter");
  const titleShown = await waitFor("the title", async () => {
    const picture = await canvasPicture(touch);
    return picture.width === 320 && picture.rgb.some((v) => v !== 0) ? picture : null;
  });
  const start = await pagePoint(touch, 160, 100);
  await touch.touchscreen.tap(start.x, start.y);
  const field = await waitFor("the field", async () => {
    const picture = await canvasPicture(touch);
    return differenceBox(picture, titleShown) !== null ? picture : null;
  });
  // A tap moves the gun under the finger and fires: the shot climbs from the gun's column.
  const column = clearColumn(field);
  const finger = await pagePoint(touch, column, 150);
  await watchForShot(touch, column);
  await touch.touchscreen.tap(finger.x, finger.y);
  await waitForShot(touch, column);
  await waitFor("the gun under the finger",
                async () => gunColumn(await canvasPicture(touch)) === column);
  // The round of difficulty 5 lasts 4 s; then a key for the high score, a key again, and N.
  await touch.waitForTimeout(6000);
  await key("Any key");
  await touch.waitForTimeout(1000);
  await key("Any key");
  await touch.waitForTimeout(1000);
  await key("N");
  await waitFor("the end", async () =>
    (await touch.locator("#screen").getAttribute("data-exit-status")) !== null);
  assert.equal(await touch.locator("#screen").getAttribute("data-exit-status"), "0");
  assert.match(await touch.locator("#status").innerText(), /ended/);

  // The whole session replays natively to the last screen the page showed.
  const recording = await downloadRecording(touch, "touch-recording.txt");
  const lines = recording.trimEnd().split("\n");
  const last = lines.pop();
  assert.match(last, /^wait /);
  const replay = runNative([...lines, "screenshot end.png", last, ""].join("\n"));
  assert.equal(replay.status, 0, replay.stderr);
  assertSameTextScreen(await canvasPicture(touch), readPng(join(replay.folder, "end.png")));
});

test("no page error", () => {
  assert.deepEqual(pageErrors, []);
});
