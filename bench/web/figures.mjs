// The web build's figures, measured here rather than asserted: what a player downloads (raw and
// gzipped), how long from navigation to the first drawn frame of the main menu, and the gameplay
// frame at 1280x720 in headless Chromium against the desktop build, both drawing on Mesa's llvmpipe
// (Chromium through ANGLE's GL back end), one llvmpipe thread each, the same options and script.
//
//   node bench/web/figures.mjs          after tools/web.sh and a desktop build in build/h
//   TRACTOR_NATIVE=path/to/tractor      the desktop program to compare with
//
// Goals: the whole download under 6 MB gzipped; the gameplay frame within 1.5x of the desktop's.
import { readFileSync, writeFileSync, mkdtempSync, mkdirSync, existsSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium, root, site, serveSite, findChromium, pageUrl } from "../../tests/web/harness.mjs";

const native = process.env.TRACTOR_NATIVE || path.join(root, "build/h/app/tractor");
const frames = { short: 120, long: 480 };

// The same options on both sides: the low preset, no frame cap, no vsync.
const options = `[graphics]\npreset = 'low'\nvsync = false\nframe_cap = 0\nmsaa = 0\nshadows = 'off'\n`;
const drive = "wait-active Canvas/Objective Screen/Card/OK 20\nclick Canvas/Objective Screen/Card/OK\n" +
              "key down w\nwait 600\n";

function sizes() {
  const rows = [];
  for (const f of ["index.html", "page.js", "page.css", "tractor.js", "tractor.wasm", "tractor.data.js", "tractor.data"]) {
    const bytes = readFileSync(path.join(site, f));
    rows.push({ file: f, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length });
  }
  rows.push({ file: "all", raw: rows.reduce((a, r) => a + r.raw, 0), gzip: rows.reduce((a, r) => a + r.gzip, 0) });
  return rows;
}

// Seconds per frame of the desktop program: two runs of different lengths, so start-up drops out.
function nativeFrame() {
  const dir = mkdtempSync(path.join(tmpdir(), "tractor-figures-"));
  mkdirSync(path.join(dir, "config/tractor"), { recursive: true });
  writeFileSync(path.join(dir, "config/tractor/options.toml"), options);
  writeFileSync(path.join(dir, "drive.txt"), drive);
  const env = { ...process.env, XDG_CONFIG_HOME: path.join(dir, "config"), XDG_STATE_HOME: dir,
                XDG_CACHE_HOME: dir, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy", LP_NUM_THREADS: "1" };
  const run = (n) => {
    const t0 = process.hrtime.bigint();
    try {
      execFileSync(native, ["--headless", "--scene", "GamePlay", "--size", "1280x720", "--fixed-dt", "0.0166",
                            "--seed", "1", "--frames", String(n), "--data-dir", path.join(dir, "data"),
                            "--script", path.join(dir, "drive.txt")], { env, stdio: "ignore" });
    } catch { /* cut short by --frames: the script says so with status 3 */ }
    return Number(process.hrtime.bigint() - t0) / 1e9;
  };
  const a = run(frames.short), b = run(frames.long);
  return (b - a) / (frames.long - frames.short);
}

async function browserFigures(server) {
  const browser = await chromium.launch({
    executablePath: findChromium(), headless: true,
    env: { ...process.env, LP_NUM_THREADS: "1" },
    args: ["--use-angle=gl-egl", "--ignore-gpu-blocklist", "--disable-gpu-vsync", "--disable-frame-rate-limit",
           "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  // First visit: answer the privacy question once, write the options; the measured visits come after.
  await page.goto(pageUrl(server.url, { script: "wait-active Ads Overlay/Screens/Privacy/Accept 60\nclick Ads Overlay/Screens/Privacy/Accept\nwait 1\nquit\n" }));
  await page.waitForFunction(() => window.tractorPage.ended !== null, null, { timeout: 120_000 });
  await page.evaluate((text) => {
    Module.FS.mkdirTree("/persist/config/tractor");
    Module.FS.writeFile("/persist/config/tractor/options.toml", text);
    Module.FS.writeFile("/persist/data/tractor/Ads SDK.json", '{"type": "AdsSdkSettings", "fill": 0}');
    return Module.tractorStorage.whenSaved();
  }, options);

  await page.goto(server.url);
  await page.waitForFunction(() => window.tractorPage.menuFrameMs !== null, null, { timeout: 120_000 });
  const start = await page.evaluate(() => ({ firstFrameMs: tractorPage.firstFrameMs, menuFrameMs: tractorPage.menuFrameMs,
                                             runtimeReadyMs: tractorPage.runtimeReadyMs }));

  await page.goto(pageUrl(server.url, { args: "--scene GamePlay --fixed-dt 0.0166 --seed 1", script: drive }));
  await page.waitForFunction(() => window.tractorPage.scene === "GamePlay", null, { timeout: 120_000 });
  await page.waitForTimeout(3000);
  const perFrame = await page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const t0 = performance.now();
    const tick = () => {
      if (++n < 240) requestAnimationFrame(tick);
      else resolve((performance.now() - t0) / 1000 / n);
    };
    requestAnimationFrame(tick);
  }));
  const renderer = await page.evaluate(() => {
    const gl = document.createElement("canvas").getContext("webgl2");
    const info = gl.getExtension("WEBGL_debug_renderer_info");
    return gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
  });
  await browser.close();
  return { ...start, perFrame, renderer };
}

const server = await serveSite();
const download = sizes();
const web = await browserFigures(server);
await server.close();
const desktop = existsSync(native) ? nativeFrame() : null;

const mb = (n) => (n / 1e6).toFixed(2) + " MB";
console.log("download (raw, gzip -9):");
for (const r of download) console.log(`  ${r.file.padEnd(16)} ${mb(r.raw).padStart(9)} ${mb(r.gzip).padStart(9)}`);
console.log(`navigation to first drawn frame: ${web.firstFrameMs.toFixed(0)} ms; to the main menu's first frame: ${web.menuFrameMs.toFixed(0)} ms (runtime ready at ${web.runtimeReadyMs.toFixed(0)} ms)`);
console.log(`gameplay frame at 1280x720, browser (${web.renderer}): ${(web.perFrame * 1000).toFixed(1)} ms`);
if (desktop !== null) {
  console.log(`gameplay frame at 1280x720, desktop (llvmpipe, offscreen): ${(desktop * 1000).toFixed(1)} ms`);
  console.log(`browser / desktop: ${(web.perFrame / desktop).toFixed(2)}x (goal: at most 1.5x)`);
}
const total = download[download.length - 1].gzip;
console.log(`whole download gzipped: ${mb(total)} (goal: under 6 MB)`);
