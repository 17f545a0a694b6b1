// The browser build measured in headless Chromium with SwiftShader on a phone's screen:
//   the program's size (raw and gzip), the first drawn frame after the navigation began,
//   frames a second in a scene, and the page's memory.
// node bench/web/measure.mjs [--scene NAME] [--seconds S] [--dir build-web/web]
// Run it under `taskset -c 0,1` to give the browser (and SwiftShader) two cores.
import {readFile} from "node:fs/promises";
import {gzipSync} from "node:zlib";
import {resolve} from "node:path";
import {parseArgs} from "node:util";
import {serve, launch, phonePage, waitForScene, state} from "../../tests/web/harness.js";

const {values: args} = parseArgs({options: {
  scene: {type: "string", default: "Scene_01"},
  seconds: {type: "string", default: "10"},
  dir: {type: "string", default: new URL("../../build-web/web", import.meta.url).pathname},
}});
const dir = resolve(args.dir);
const mb = (n) => (n / 1e6).toFixed(2) + " MB";
for (const file of ["citybus.wasm", "citybus.js"]) {
  const bytes = await readFile(resolve(dir, file));
  console.log(`${file}: ${mb(bytes.length)} raw, ${mb(gzipSync(bytes, {level: 9}).length)} gzip`);
}

const server = await serve(dir);
const browser = await launch();
try {
  const page = await phonePage(browser);
  await page.goto(server.url + "?scene=" + encodeURIComponent(args.scene));
  await page.waitForFunction(() => citybusPage.firstFrameMs !== null, {timeout: 60000});
  console.log(`first drawn frame: ${(await page.evaluate(() => citybusPage.firstFrameMs)).toFixed(0)} ms after navigation`);
  await waitForScene(page, args.scene);
  // The scene settles for a second, then its frames are counted.
  await new Promise((r) => setTimeout(r, 1000));
  const seconds = Number(args.seconds);
  const start = await state(page);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const end = await state(page);
  const fps = (end.frames - start.frames) / ((Date.now() - t0) / 1000);
  console.log(`"${args.scene}" at 915x412 (device scale 2.6): ${fps.toFixed(1)} frames a second`);
  const memory = await page.evaluate(() => ({wasm: HEAP8.length, js: performance.memory?.usedJSHeapSize ?? 0}));
  const metrics = await page.metrics();
  console.log(`memory: WebAssembly ${mb(memory.wasm)}, JavaScript heap ${mb(metrics.JSHeapUsedSize)}`);
} finally {
  await browser.close();
  await server.close();
}
