// The browser build in headless Chromium on a phone's screen: the page draws the menu, real taps
// and two fingers at once play it, its storage outlives a reload, and a browser that cannot run
// it is told so. CITYBUS_WEB_DIR names the built page (build-web/web by default).
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import {resolve} from "node:path";
import {readFile} from "node:fs/promises";
import {serve, launch, phonePage, waitForScene, waitForRect, state, center, PHONE} from "./harness.js";

const dir = resolve(process.env.CITYBUS_WEB_DIR || new URL("../../build-web/web", import.meta.url).pathname);
let browser;
let server;
let page;
before(async () => {
  server = await serve(dir);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Waits until the middle of the active object `name` is drawn in a colour `test` accepts
// (given the average red, green, blue, 0-255), as the screen shows it; returns that colour.
async function waitForColour(p, name, test, timeout = 20000) {
  const r = await waitForRect(p, name);
  const handle = await p.waitForFunction(([x, y, w, h], testText) => {
    const canvas = document.getElementById("canvas");
    const gl = GL.currentContext.GLctx;
    const k = canvas.width / canvas.clientWidth;
    // A patch left of the label, clear of the widget's edges.
    const px = Math.round((x + w * 0.1) * k), py = Math.round((y + h * 0.3) * k);
    const pw = Math.max(1, Math.round(w * 0.15 * k)), ph = Math.max(1, Math.round(h * 0.4 * k));
    const data = new Uint8Array(pw * ph * 4);
    gl.readPixels(px, canvas.height - py - ph, pw, ph, gl.RGBA, gl.UNSIGNED_BYTE, data);
    const sum = [0, 0, 0];
    for (let i = 0; i < data.length; i += 4) for (let j = 0; j < 3; ++j) sum[j] += data[i + j];
    const colour = sum.map((v) => v / (data.length / 4));
    return new Function("c", `return (${testText})(c)`)(colour) ? colour : false;
  }, {timeout, polling: 200}, r, test.toString());
  return handle.jsonValue();
}

// The menu takes taps once its loading panel has gone: the play button is then drawn green.
async function menuReady(p) {
  await waitForScene(p, "MainMenu");
  await waitForColour(p, "PlayBtn", (c) => c[1] > c[0] + 60 && c[1] > c[2] + 60);
}

async function tap(p, name) {
  const r = await waitForRect(p, name);
  const at = center(r);
  await p.touchscreen.tap(at.x, at.y);
}

test("the page starts on a phone and draws the main menu with its buttons where the game lays them out", async () => {
  page = await phonePage(browser);
  await page.goto(server.url);
  await waitForScene(page, "MainMenu");
  const s = await state(page);
  assert.equal(s.platform, "android", "the mobile user agent makes the device an Android phone");
  assert.ok(s.buttons.includes("PlayBtn"), JSON.stringify(s.buttons));
  const size = await page.evaluate(() => [document.getElementById("canvas").width, innerWidth, devicePixelRatio]);
  assert.equal(size[0], Math.round(size[1] * size[2]), "the canvas has a pixel for every device pixel");
  // The play button is drawn green and the exit button red, at the places the layout gives them.
  await waitForColour(page, "PlayBtn", (c) => c[1] > c[0] + 60 && c[1] > c[2] + 60);
  await waitForColour(page, "ExitBtn", (c) => c[0] > c[1] + 80 && c[0] > c[2] + 80);
});

test("the canvas follows the phone turned upright and back, pixel for device pixel", async () => {
  const fits = () => {
    const c = document.getElementById("canvas");
    return c.width === Math.round(innerWidth * devicePixelRatio) && c.height === Math.round(innerHeight * devicePixelRatio);
  };
  await page.setViewport({...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: false});
  await page.waitForFunction(fits, {timeout: 10000});
  assert.ok((await waitForRect(page, "PlayBtn"))[0] >= 0);
  await page.setViewport(PHONE);
  await page.waitForFunction(fits, {timeout: 10000});
});

test("sound waits for the first touch, as browsers require, and starts with it", async () => {
  await menuReady(page);
  // A phone's browser holds the sound back until a gesture (a headless one may not): as held.
  await page.evaluate(() => Module.citybusAudio.suspend());
  assert.equal(await page.evaluate(() => Module.citybusAudio.state), "suspended");
  await page.touchscreen.tap(600, 30);
  await page.waitForFunction(() => Module.citybusAudio.state === "running", {timeout: 10000});
});

test("outside links open in a new tab", async () => {
  await menuReady(page);
  await tap(page, "SettingsBtn");
  const opened = new Promise((done) => browser.once("targetcreated", (t) => done(t)));
  await tap(page, "PrivacyPolicyBtn");
  const tab = await opened;
  assert.match(tab.url(), /^https:\/\//);
  await (await tab.page())?.close();
  // The new tab took the front; the game's page draws again once it is back.
  await page.bringToFront();
  await tap(page, "SettingsCloseBtn");
});

test("taps reach PlayBtn and the garage's select, and the mission starts", async () => {
  await tap(page, "PlayBtn");
  await tap(page, "SelectBtn");
  await waitForScene(page, "Scene_01");
  const s = await state(page);
  assert.ok(s.bus, "the mission has a bus");
  assert.ok("WeaponNo" in s.prefs, "the garage stored the chosen bus");
});

test("two fingers hold throttle and steer at once, and the bus drives off turning", async () => {
  const throttle = center(await waitForRect(page, "Throttle"));
  const right = center(await waitForRect(page, "SteerRight"));
  const before = (await state(page)).bus;
  const gas = await page.touchscreen.touchStart(throttle.x, throttle.y);
  const steer = await page.touchscreen.touchStart(right.x, right.y);
  await page.waitForFunction(() => {
    const s = JSON.parse(Module.ccall("citybus_probe_state", "string", [], []));
    return s.bus && s.bus.speed_kmh > 8;
  }, {timeout: 30000, polling: 200});
  await steer.end();
  await gas.end();
  const after = (await state(page)).bus;
  const moved = Math.hypot(after.position[0] - before.position[0], after.position[2] - before.position[2]);
  assert.ok(moved > 1, `the bus moved ${moved} m`);
});

test("what the game stored is still there after the page is reloaded", async () => {
  const stored = (await state(page)).prefs;
  assert.ok(Object.keys(stored).length > 0);
  await page.reload();
  await waitForScene(page, "MainMenu");
  assert.deepEqual((await state(page)).prefs, stored);
  await page.close();
});

test("storage the browser refuses keeps the game playable and says so on screen once", async () => {
  const p = await phonePage(browser);
  await p.evaluateOnNewDocument(() => {
    Storage.prototype.setItem = function () { throw new DOMException("full", "QuotaExceededError"); };
  });
  // The menu stores its first-run keys as it starts.
  await p.goto(server.url);
  await menuReady(p);
  const notice = await p.$eval("#notice", (n) => [getComputedStyle(n).display, n.textContent]);
  assert.equal(notice[0], "block");
  assert.match(notice[1], /progress/);
  const warnings = await p.evaluate(() => citybusPage.log.filter((l) => l.includes("refuses to store")).length);
  assert.equal(warnings, 1, "one warning line for all the refused writes");
  assert.equal((await state(p)).prefs.Onetime, 1, "the game still holds what it could not store");
  await tap(p, "PlayBtn");
  await waitForRect(p, "SelectBtn");
  await p.close();
});

test("a browser without WebGL 2 is told so instead of being shown an empty canvas", async () => {
  const p = await phonePage(browser);
  await p.evaluateOnNewDocument(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === "webgl2" ? null : real.call(this, kind, ...rest);
    };
  });
  await p.goto(server.url);
  await p.waitForSelector("#failed.shown");
  assert.match(await p.$eval("#failed-text", (t) => t.textContent), /WebGL 2/);
  await p.close();
});

test("a failed download of the program shows an error with a retry that starts the game", async () => {
  let fail = true;
  const wasm = await readFile(resolve(dir, "citybus.wasm"));
  const flaky = await serve(dir, {
    "/citybus.wasm": (req, res) => {
      if (fail) return res.writeHead(503).end();
      res.writeHead(200, {"content-type": "application/wasm"}).end(wasm);
    },
  });
  const p = await phonePage(browser);
  try {
    await p.goto(flaky.url);
    await p.waitForSelector("#failed.shown", {timeout: 30000});
    assert.ok(await p.$eval("#retry", (b) => getComputedStyle(b).display !== "none"));
    fail = false;
    await Promise.all([p.waitForNavigation(), p.click("#retry")]);
    await waitForScene(p, "MainMenu");
  } finally {
    await p.close();
    await flaky.close();
  }
});

test("an address naming no scene starts the game from its first scene, with one error line", async () => {
  const p = await phonePage(browser);
  await p.goto(server.url + "?scene=Nowhere&seed=x");
  await waitForScene(p, "MainMenu");
  const errors = await p.evaluate(() => citybusPage.log.filter((l) => l.includes('no scene named "Nowhere"')));
  assert.equal(errors.length, 1);
  await p.close();
});
