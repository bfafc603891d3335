// What the web build's browser tests and measurements share: a static server for build/web/site on
// a loopback port, and the system's Chromium (found on PATH, or named by CHROMIUM) started headless
// with WebGL 2 on SwiftShader, driven by playwright-core.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

// The figures in bench/web reach playwright-core through here (it is installed in tests/web).
export { chromium };

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
export const site = process.env.TRACTOR_WEB_SITE || path.join(root, "build/web/site");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};

/** Serves the site folder on 127.0.0.1 at a free port; resolves to { url, close }. */
export async function serveSite(folder = site) {
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(folder, name === "/" ? "index.html" : name);
    if (!file.startsWith(folder + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                           "Cache-Control": "no-store" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) };
}

/** The Chromium to drive: $CHROMIUM, else the first of the usual names on PATH. */
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no Chromium on PATH; install one or name it with CHROMIUM=/path/to/chromium");
}

/** Headless Chromium with WebGL 2 on the CPU; no background traffic to the network. */
export function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--disable-quic", "--no-first-run", "--autoplay-policy=no-user-gesture-required"],
  });
}

/** Everything the page says that counts as a fault: page errors, console errors, failed loads. */
export function watchPage(page) {
  const faults = [];
  const lines = [];
  page.on("console", (m) => {
    lines.push(`${m.type()}: ${m.text()}`);
    if (m.type() === "error") faults.push(`console error: ${m.text()}`);
  });
  page.on("pageerror", (e) => faults.push(`page error: ${e.message}`));
  page.on("requestfailed", (r) => faults.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
  page.on("response", (r) => { if (r.status() >= 400) faults.push(`HTTP ${r.status()}: ${r.url()}`); });
  return { faults, lines };
}

/** The page's address with the program's options and scripts in its query. */
export function pageUrl(base, { args, script, check, extra } = {}) {
  const q = new URLSearchParams();
  if (args) q.set("args", args);
  if (script !== undefined) q.set("script", script);
  if (check !== undefined) q.set("check", check);
  for (const [k, v] of Object.entries(extra || {})) q.set(k, v);
  const text = q.toString();
  return text ? `${base}?${text}` : base;
}

/** Waits until the game's run has ended (a script's last step or a failed check); its status. */
export async function runEnded(page, timeoutMs) {
  await page.waitForFunction(() => window.tractorPage && window.tractorPage.ended !== null, null,
                             { timeout: timeoutMs, polling: 250 });
  return page.evaluate(() => window.tractorPage.ended);
}

export async function siteIsBuilt() {
  try {
    return (await stat(path.join(site, "tractor.wasm"))).size > 0;
  } catch {
    return false;
  }
}
