// The page under test: the browser build's folder served on loopback, and headless Chromium
// (Debian's, or the one CITYBUS_CHROMIUM names) with a phone's screen, driven by puppeteer-core.
import {createServer} from "node:http";
import {readFile} from "node:fs/promises";
import {existsSync} from "node:fs";
import {extname, join, normalize, delimiter} from "node:path";
import {mkdtemp, rm} from "node:fs/promises";
import {tmpdir} from "node:os";
import puppeteer from "puppeteer-core";

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json",
               ".png": "image/png"};

// Serves `dir` on 127.0.0.1 at a free port; `routes` answers some paths itself (tests' failures).
export async function serve(dir, routes = {}) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (routes[path]) return routes[path](req, res);
    const file = normalize(join(dir, path === "/" ? "index.html" : path));
    if (!file.startsWith(normalize(dir))) return res.writeHead(403).end();
    try {
      const body = await readFile(file);
      res.writeHead(200, {"content-type": TYPES[extname(file)] || "application/octet-stream", "cache-control": "no-store"});
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r))};
}

export function findChromium() {
  if (process.env.CITYBUS_CHROMIUM) return process.env.CITYBUS_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(delimiter))
    for (const name of ["chromium", "chromium-browser", "google-chrome"])
      if (existsSync(join(dir, name))) return join(dir, name);
  throw new Error("no Chromium on PATH: install Debian's chromium or set CITYBUS_CHROMIUM");
}

// A phone held sideways: 915x412 CSS pixels at 2.6 device pixels each, touch, a mobile browser.
export const PHONE = {width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true, isLandscape: true};
export const PHONE_AGENT =
  "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36";

// Starts Chromium with a profile of its own (kept across pages of one browser, so storage
// outlives a reload, as on a phone); `threads` software-rendering threads for SwiftShader.
export async function launch() {
  const profile = await mkdtemp(join(tmpdir(), "citybus-chromium-"));
  const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu-sandbox",
                "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--mute-audio", `--user-data-dir=${profile}`];
  // Chromium refuses to start as root with its sandbox; a user's machine keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args, protocolTimeout: 120000});
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); await rm(profile, {recursive: true, force: true}); };
  return browser;
}

export async function phonePage(browser) {
  const page = await browser.newPage();
  await page.setUserAgent(PHONE_AGENT);
  await page.setViewport(PHONE);
  page.on("pageerror", (e) => console.error("page error:", e.message));
  return page;
}

// Waits until the game has drawn `scene` (the page's own record of the scenes it drew).
export async function waitForScene(page, scene, timeout = 60000) {
  await page.waitForFunction((name) => citybusPage.scenes.some((s) => s.name === name), {timeout, polling: 100}, scene);
}

export async function state(page) {
  return page.evaluate(() => JSON.parse(Module.ccall("citybus_probe_state", "string", [], [])));
}

export async function rect(page, name) {
  return page.evaluate((n) => JSON.parse(Module.ccall("citybus_probe_rect", "string", ["string"], [n])), name);
}

// Waits until the active object named `name` is on screen; its rectangle in CSS pixels.
export async function waitForRect(page, name, timeout = 30000) {
  await page.waitForFunction(
    (n) => JSON.parse(Module.ccall("citybus_probe_rect", "string", ["string"], [n])) !== null, {timeout, polling: 100},
    name);
  return rect(page, name);
}

export function center(r) {
  return {x: r[0] + r[2] / 2, y: r[1] + r[3] / 2};
}
