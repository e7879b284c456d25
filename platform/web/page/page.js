// The page around the program: it queues the player's input for the program to take, suspends
// and resumes the program at its wait points, draws its pictures at animation frames, plays its
// sound through an audio worklet, and offers the window's actions as buttons and keys.
(function () {
  "use strict";
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const status = document.getElementById("status");
  const muteButton = document.getElementById("mute");
  // The sound's queue: the output pulls the worklet's samples a buffer at a time (the context's
  // base latency), and the program hands them over in pieces of 5 ms between its suspensions;
  // the queue holds one buffer and this much more.
  const SOUND_QUEUE_BEYOND_BUFFER_MS = 12.5;
  // A touch counts as a tap (a shot) when it is this short and moves this little.
  const TAP_MAX_MS = 350;
  const TAP_MAX_TRAVEL_PX = 12;
  // Shared with the program: platform/web/page_bridge.h, written into the page when it is built.
  const { EventKind, kShiftBit, kCtrlBit, kAltBit, kRecordingPath } = QUINZELOT_BRIDGE;

  const page = {
    events: [],
    keys: new Map(),
    muted: false,
    module: null,
    ended: false,
    resume: null,
    timer: 0,
    wakePosted: false,
    picture: null,
    drawRequested: false,
    lastDrawMs: performance.now(),
    drawIntervalMs: 1000 / 60,
    audio: null,
    soundNode: null,
    soundFigures: null,
    figures: { picturesDrawn: 0, firstPictureMs: -1, suspends: 0 },
  };
  window.quinzelotPage = page;

  // The program is resumed from a task of its own: a prioritised task where the browser has
  // them (one task a suspension); elsewhere a timer and then a message, so that no timer nests
  // in another (browsers stretch deeply nested timers to 4 ms). Input resumes it at once.
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resumeNow();
  const tasks = window.scheduler && window.scheduler.postTask ? window.scheduler : null;
  let suspension = 0;
  function resumeNow() {
    page.wakePosted = false;
    const resume = page.resume;
    page.resume = null;
    if (resume) resume();
  }
  function wake() {
    if (!page.resume || page.wakePosted) return;
    clearTimeout(page.timer);
    page.wakePosted = true;
    channel.port2.postMessage(0);
  }
  function wakeFromTask(which) {
    if (which === suspension && !page.wakePosted && page.resume) resumeNow();
  }

  page.suspend = (ms, resume) => {
    page.resume = resume;
    page.figures.suspends += 1;
    suspension += 1;
    if (ms <= 0 || page.events.length > 0) {
      wake();
    } else if (tasks) {
      const which = suspension;
      tasks.postTask(() => wakeFromTask(which), { delay: ms, priority: "user-blocking" });
    } else {
      page.timer = setTimeout(wake, ms);
    }
  };

  function queue(event) {
    const last = page.events[page.events.length - 1];
    // Pointer motion waiting in the queue is coalesced to the latest place; a change of the
    // buttons never is.
    if (event[0] === EventKind.pointer && last && last[0] === EventKind.pointer &&
        last[3] === event[3]) {
      page.events[page.events.length - 1] = event;
    } else {
      page.events.push(event);
    }
    wake();
  }
  page.takeEvent = () => page.events.shift() || null;
  page.defineKey = (code, key, typesText, keypadDigit) =>
    page.keys.set(code, { key, typesText, keypadDigit });

  // The next animation frame, on the refresh's grid from the last one drawn (which may be long
  // ago: a still picture asks for none).
  page.nextDrawMs = () => {
    const since = performance.now() - page.lastDrawMs;
    return page.lastDrawMs + Math.max(1, Math.ceil(since / page.drawIntervalMs)) * page.drawIntervalMs;
  };

  page.showPicture = (rgb, width, height) => {
    if (canvas.width !== width || canvas.height !== height || !page.picture) {
      canvas.width = width;
      canvas.height = height;
      page.picture = context.createImageData(width, height);
      page.picture.data.fill(255);
    }
    const rgba = page.picture.data;
    for (let from = 0, to = 0; from < rgb.length; from += 3, to += 4) {
      rgba[to] = rgb[from];
      rgba[to + 1] = rgb[from + 1];
      rgba[to + 2] = rgb[from + 2];
    }
    if (!page.drawRequested) {
      page.drawRequested = true;
      requestAnimationFrame(draw);
    }
  };

  // An animation frame is asked for only when a picture waits: a page whose picture stands
  // still asks for none, and the browser then makes no frames at all.
  function draw(timestamp) {
    page.drawRequested = false;
    // The display's refresh, followed slowly from the gaps between drawn frames, in whole
    // refresh intervals; a stalled or hidden page's long gaps are left out.
    const gap = timestamp - page.lastDrawMs;
    const intervals = Math.round(gap / page.drawIntervalMs);
    if (intervals >= 1 && intervals <= 4 && gap / intervals > 4) {
      page.drawIntervalMs += (gap / intervals - page.drawIntervalMs) * 0.05;
    }
    page.lastDrawMs = timestamp;
    context.putImageData(page.picture, 0, 0);
    page.figures.picturesDrawn += 1;
    if (page.figures.firstPictureMs < 0) page.figures.firstPictureMs = performance.now();
  }

  // Sound: the browser lets it start only on a gesture of the player.
  page.soundRunning = () => page.soundNode !== null && page.audio.state === "running";
  page.playSamples = (samples) => {
    const floats = new Float32Array(samples.length);
    for (let i = 0; i < samples.length; i++) floats[i] = samples[i] / 32768;
    page.soundNode.port.postMessage(floats, [floats.buffer]);
  };
  page.endSound = () => page.soundNode.port.postMessage(null);
  function soundQueueSamples(audio) {
    const bufferMs = 1000 * (audio.baseLatency || 0.01);
    return Math.round((bufferMs + SOUND_QUEUE_BEYOND_BUFFER_MS) * 48);
  }
  function startSound() {
    if (page.audio) return;
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    // The interactive hint: Chromium's shortest buffer (a hint of 0 s, 128 frames) cuts its
    // latency from 42 ms to 11 ms, but its output then ran dry about once in two minutes of
    // held fire however long the worklet's queue.
    try {
      page.audio = new AudioContextClass({ sampleRate: 48000, latencyHint: "interactive" });
    } catch (error) {
      page.audio = new AudioContextClass({ latencyHint: "interactive" });
    }
    page.audio.resume();
    // A data: URL, since a page opened from the disk may not load a worklet from a blob: URL.
    const url = "data:text/javascript," + encodeURIComponent(QUINZELOT_SOUND_WORKLET);
    page.audio.audioWorklet.addModule(url).then(() => {
      const node = new AudioWorkletNode(page.audio, "quinzelot-sound", {
        numberOfInputs: 0, outputChannelCount: [1],
        processorOptions: { targetSamples: soundQueueSamples(page.audio) },
      });
      node.port.onmessage = (message) => { page.soundFigures = message.data; };
      node.connect(page.audio.destination);
      page.soundNode = node;
      showStatus();
    }).catch((error) => { status.textContent = "No sound: " + error.message; });
  }

  function showStatus() {
    if (page.ended) return;
    status.textContent = page.soundNode ? "" : "Click or press a key to turn the sound on.";
  }

  // The session's recording as far as it goes: the program writes it as it takes each event.
  page.recording = () => {
    try {
      return page.module.FS.readFile(kRecordingPath, { encoding: "utf8" });
    } catch (error) {
      return "";
    }
  };
  page.consoleWrite = (bytes) => console.log(new TextDecoder("latin1").decode(bytes));
  page.programEnded = (exitStatus) => {
    page.ended = true;
    canvas.dataset.exitStatus = String(exitStatus);
    status.textContent = "The game has ended" + (exitStatus === 0 ? "." : " (status " + exitStatus + ").");
  };

  // The window's own actions.
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  function toggleMute() {
    page.muted = !page.muted;
    muteButton.setAttribute("aria-pressed", String(page.muted));
    muteButton.textContent = page.muted ? "Sound on" : "Mute";
  }
  function stamp() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + "-" +
           two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds());
  }
  function download(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  function saveScreenshot() {
    canvas.toBlob((blob) => download(blob, "quinzelot-" + stamp() + ".png"), "image/png");
  }
  function saveRecording() {
    download(new Blob([page.recording()], { type: "text/plain" }), "quinzelot-" + stamp() + ".txt");
  }
  const actions = { fullscreen: toggleFullScreen, mute: toggleMute,
                    screenshot: saveScreenshot, recording: saveRecording };
  for (const id in actions) {
    document.getElementById(id).addEventListener("click", (event) => {
      actions[id]();
      event.currentTarget.blur();
    });
  }

  // Keys: the PC key by the key's place, the character it types by what the browser says it is.
  const swallowed = new Set();
  function windowAction(event) {
    if (event.code === "Enter" && event.altKey) return toggleFullScreen;
    if (event.code === "PrintScreen") return saveScreenshot;
    if (event.code === "ScrollLock") return toggleMute;
    return null;
  }
  function modifierBits(event) {
    return (event.shiftKey ? kShiftBit : 0) | (event.ctrlKey ? kCtrlBit : 0) |
           (event.altKey ? kAltBit : 0);
  }
  window.addEventListener("keydown", (event) => {
    startSound();
    const action = windowAction(event);
    if (action) {
      event.preventDefault();
      if (!event.repeat) action();
      swallowed.add(event.code);
      return;
    }
    const place = page.keys.get(event.code);
    if (!place) return;
    event.preventDefault();
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    const character = [...event.key];
    const typed = place.typesText && character.length === 1 &&
                  (altGraph || (!event.ctrlKey && !event.altKey)) &&
                  (!place.keypadDigit || event.getModifierState("NumLock"));
    if (typed) {
      queue([EventKind.character, character[0].codePointAt(0), 0, 0]);
    } else {
      queue([EventKind.key, place.key, 1, modifierBits(event)]);
    }
  });
  window.addEventListener("keyup", (event) => {
    if (swallowed.delete(event.code)) {
      event.preventDefault();
      return;
    }
    if (event.code === "PrintScreen") {
      // Some systems give the page only the release of Print Screen.
      saveScreenshot();
      return;
    }
    const place = page.keys.get(event.code);
    if (!place) return;
    event.preventDefault();
    queue([EventKind.key, place.key, 0, 0]);
  });

  // The pointer: the game's pixel under it. The canvas has the picture's shape, so its box is
  // the picture.
  function gamePixel(event) {
    const box = canvas.getBoundingClientRect();
    const along = (offset, length, pixels) =>
      Math.min(pixels - 1, Math.max(0, Math.floor(offset * pixels / length)));
    return [along(event.clientX - box.left, box.width, 320),
            along(event.clientY - box.top, box.height, 200)];
  }
  function pointerAt(event, buttons) {
    const [x, y] = gamePixel(event);
    queue([EventKind.pointer, x, y, buttons & 7]);
  }

  let touch = null;
  function onPointerDown(event) {
    startSound();
    event.preventDefault();
    if (event.pointerType === "touch") {
      document.body.classList.add("touch");
      if (touch) return;
      touch = { id: event.pointerId, x: event.clientX, y: event.clientY, at: performance.now() };
      pointerAt(event, 0);
      return;
    }
    canvas.setPointerCapture(event.pointerId);
    pointerAt(event, event.buttons);
  }
  function onPointerMove(event) {
    if (event.pointerType === "touch") {
      if (touch && touch.id === event.pointerId) pointerAt(event, 0);
      return;
    }
    pointerAt(event, event.buttons);
  }
  function onPointerUp(event) {
    if (event.pointerType !== "touch") {
      pointerAt(event, event.buttons);
      return;
    }
    if (!touch || touch.id !== event.pointerId) return;
    const travel = Math.hypot(event.clientX - touch.x, event.clientY - touch.y);
    const tapped = performance.now() - touch.at <= TAP_MAX_MS && travel <= TAP_MAX_TRAVEL_PX;
    touch = null;
    if (tapped) {
      // A press and its release at once: the machine holds the release until the game has read
      // the press.
      pointerAt(event, 1);
      pointerAt(event, 0);
    }
  }
  canvas.addEventListener("pointerdown", onPointerDown);
  // Raw updates come as the pointer moves, not once an animation frame.
  canvas.addEventListener("onpointerrawupdate" in window ? "pointerrawupdate" : "pointermove",
                          onPointerMove);
  canvas.addEventListener("pointerup", onPointerUp);
  canvas.addEventListener("pointercancel", () => { touch = null; });
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  if (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) {
    document.body.classList.add("touch");
  }

  // The keypad of a touch device: each key pressed and released, typing its character.
  for (const button of document.querySelectorAll("#keypad button")) {
    button.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      startSound();
      const place = page.keys.get(button.dataset.code);
      if (!place) return;
      if (button.dataset.char) {
        queue([EventKind.character, button.dataset.char.codePointAt(0), 0, 0]);
      } else {
        queue([EventKind.key, place.key, 1, 0]);
      }
      queue([EventKind.key, place.key, 0, 0]);
    });
  }

  async function start() {
    const packed = Uint8Array.from(atob(QUINZELOT_WASM_GZIP_BASE64), (c) => c.charCodeAt(0));
    const unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
    const wasmBinary = new Uint8Array(await new Response(unpacked).arrayBuffer());
    showStatus();
    const settings = { wasmBinary, page, print: console.log, printErr: console.error,
                       preRun: [(module) => { page.module = module; }] };
    await createQuinzelot(settings);
  }
  start().catch((error) => { status.textContent = "The game could not start: " + error.message; });
})();
