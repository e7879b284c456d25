// Figures of the browser page in headless Chromium: the main thread's busy share at the
// difficulty prompt, on the title and in play with the pointer still; the time from a pointer
// move to the drawn frame that shows the gun there; the animation frames' interval in play;
// the first frame after load; the sound's underruns and latency under continuous fire.
// Prints figures; asserts nothing.
// Environment: QUINZELOT_PAGE, QUINZELOT_PLAYWRIGHT, CHROMIUM; BENCH_SOUND_SECONDS (120).
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";
import { join } from "node:path";

const require = createRequire(join(process.env.QUINZELOT_PLAYWRIGHT, "/"));
const { chromium } = require("playwright-core");
const soundSeconds = Number(process.env.BENCH_SOUND_SECONDS || 120);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}
const spread = (values, digits = 1) =>
  `median ${quantile(values, 0.5).toFixed(digits)} (min ${Math.min(...values).toFixed(digits)}, ` +
  `max ${Math.max(...values).toFixed(digits)}, n ${values.length})`;

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--autoplay-policy=no-user-gesture-required"],
});
const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
const session = await page.context().newCDPSession(page);
await session.send("Performance.enable");
const started = Date.now();
await page.goto(pathToFileURL(process.env.QUINZELOT_PAGE).href);

async function taskSeconds(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((m) => m.name === "TaskDuration").value;
}
// The main thread's busy share over `windows` windows of one second each, in per cent.
async function busyShare(cdp = session, windows = 5) {
  const shares = [];
  for (let i = 0; i < windows; i++) {
    const busy = await taskSeconds(cdp);
    const wall = performance.now();
    await sleep(1000);
    shares.push(100 * (await taskSeconds(cdp) - busy) / ((performance.now() - wall) / 1000));
  }
  return shares;
}

await page.waitForFunction(() => window.quinzelotPage.figures.firstPictureMs >= 0);
const firstPictureMs = await page.evaluate(() => window.quinzelotPage.figures.firstPictureMs);
console.log(`first frame drawn ${firstPictureMs.toFixed(0)} ms after the page's start ` +
            `(${Date.now() - started} ms whole, from the load's request)`);
await sleep(1000);
console.log(`main thread busy at the difficulty prompt: ${spread(await busyShare())} %`);

// The title; a key first starts the sound.
await page.keyboard.type("1");
await page.keyboard.press("Enter");
await sleep(1500);
console.log(`main thread busy on the title: ${spread(await busyShare())} %`);

const box = await page.locator("#screen").boundingBox();
const at = (x, y) => [box.x + (x + 0.5) * box.width / 320, box.y + (y + 0.5) * box.height / 200];
await page.mouse.move(...at(160, 100));
await page.mouse.down();
await page.mouse.up();
await sleep(2500);
console.log(`main thread busy in play, the pointer still: ${spread(await busyShare())} %`);

// Animation frames in play: their intervals, and whether a picture waited at each.
const intervals = await page.evaluate(() => new Promise((resolve) => {
  const times = [];
  const step = (t) => {
    times.push(t);
    if (times.length < 301) requestAnimationFrame(step); else resolve(times.slice(1).map((v, i) => v - times[i]));
  };
  requestAnimationFrame(step);
}));
console.log(`animation frame interval in play: p50 ${quantile(intervals, 0.5).toFixed(2)} ms, ` +
            `p95 ${quantile(intervals, 0.95).toFixed(2)} ms, max ${Math.max(...intervals).toFixed(2)} ms`);

// Pointer move to the drawn frame that shows the gun at the new column: the page's draw of the
// first picture with the gun there, after the move's event.
await page.evaluate(() => {
  const state = window.quinzelotPage;
  const show = state.showPicture;
  state.bench = { target: -1, movedAt: 0, latencies: [] };
  const white = (rgb, x, y) => rgb[(y * 320 + x) * 3] === 255 && rgb[(y * 320 + x) * 3 + 1] === 255;
  document.getElementById("screen").addEventListener("pointerrawupdate", (event) => {
    state.bench.movedAt = event.timeStamp;
  });
  state.showPicture = (rgb, width, height) => {
    show(rgb, width, height);
    const b = state.bench;
    const x = b.target;
    if (x >= 0 && width === 320 && white(rgb, x, 199) && white(rgb, x + 2, 199) && white(rgb, x + 1, 198)) {
      b.target = -1;
      const movedAt = b.movedAt;
      // The time the frame's drawing runs, not the frame's own time stamp: a page that asked
      // for no frames for a while gets a first frame stamped before the move.
      requestAnimationFrame(() => b.latencies.push(performance.now() - movedAt));
    }
  };
});
for (let i = 0; i < 40; i++) {
  const x = 40 + (i % 2) * 200 + (i % 5) * 7;
  await page.evaluate((column) => { window.quinzelotPage.bench.target = column; }, x);
  await page.mouse.move(...at(x, 150));
  await sleep(150 + (i * 37) % 100);
}
const latencies = await page.evaluate(() => window.quinzelotPage.bench.latencies);
console.log(`pointer move to the drawn frame showing the gun: ${spread(latencies)} ms, ` +
            `p95 ${quantile(latencies, 0.95).toFixed(1)} ms`);

// Sound under continuous fire: the button held through rounds of difficulty 1, played again
// with J; the worklet's underruns and its queue, plus the output's own latency.
await page.mouse.down();
const soundStart = Date.now();
console.log(`main thread busy in held fire: ${spread(await busyShare())} %`);
let rounds = 1;
while (Date.now() - soundStart < soundSeconds * 1000) {
  await sleep(1000);
  const elapsed = (Date.now() - soundStart) / 1000;
  if (elapsed > rounds * 33) {
    // The round of 28 s is over: the scores, then J for another.
    await page.mouse.up();
    for (const key of ["Space", "Space", "j"]) {
      await page.keyboard.press(key);
      await sleep(800);
    }
    await page.mouse.down();
    rounds += 1;
  }
}
await page.mouse.up();
const sound = await page.evaluate(() => ({
  ...window.quinzelotPage.soundFigures,
  baseLatency: window.quinzelotPage.audio.baseLatency || 0,
  outputLatency: window.quinzelotPage.audio.outputLatency || 0,
  sampleRate: window.quinzelotPage.audio.sampleRate,
}));
const queueMs = sound.meanFillSamples / 48;
console.log(`sound over ${soundSeconds} s of held fire (${rounds} rounds): ${sound.underruns} underruns, ` +
            `${sound.dropped} samples left out, ${sound.played} played at ${sound.sampleRate} Hz`);
const browserMs = 1000 * (sound.baseLatency + sound.outputLatency);
console.log(`sound latency: our queue ${queueMs.toFixed(1)} ms mean + the browser's ` +
            `${browserMs.toFixed(1)} ms (base ${(1000 * sound.baseLatency).toFixed(1)} ms, output ` +
            `${(1000 * sound.outputLatency).toFixed(1)} ms) = ${(queueMs + browserMs).toFixed(1)} ms`);
await page.close();

// The browser's own floor, measured the same way: an empty page, and one that does nothing but
// ask for every animation frame.
for (const [name, script] of [["an empty page", ""],
                              ["a page with only an animation-frame loop",
                               "const f = () => requestAnimationFrame(f); f();"]]) {
  const floor = await browser.newPage();
  const floorSession = await floor.context().newCDPSession(floor);
  await floorSession.send("Performance.enable");
  await floor.setContent(`<canvas width="320" height="200"></canvas><script>${script}</script>`);
  await sleep(1000);
  console.log(`main thread busy, ${name}: ${spread(await busyShare(floorSession))} %`);
  await floor.close();
}
await browser.close();
