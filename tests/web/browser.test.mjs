// The web build in a real headless Chromium, as a player meets it: the served page, the game's own
// input through the page (scripts in the address, touches on the canvas), IndexedDB across a
// reload. Any page error, console error or failed load fails the test it happened in.
//
//   tools/web.sh --test            builds the site, then runs these
//   node --test tests/web/         runs them on a site built before (TRACTOR_WEB_SITE names another)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, mkdirSync } from "node:fs";
import path from "node:path";
import { root, serveSite, launchBrowser, watchPage, pageUrl, runEnded } from "./harness.mjs";

const here = path.join(root, "tests/web");
const script = (name) => readFileSync(path.join(here, name), "utf8");
// Screenshots for a person to look at, where TRACTOR_WEB_SHOTS names a folder.
const shots = process.env.TRACTOR_WEB_SHOTS;
async function shoot(page, name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, name) });
}

let server;
let browser;
before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Where a UI object's centre lands on a 16:9 page, from the scene file's rectangles (anchors,
// position of the centre, size) under a canvas scaled from its 1920x1080 reference.
function centreOnPage(sceneFile, objectPath, pageWidth, pageHeight) {
  const scene = JSON.parse(readFileSync(path.join(root, "content/scenes", sceneFile), "utf8"));
  let parent = { min: [0, 0], max: [1920, 1080] };
  let list = scene.objects;
  for (const name of objectPath.split("/")) {
    const o = list.find((c) => c.name === name);
    assert.ok(o, `no ${name} on the way to ${objectPath} in ${sceneFile}`);
    const r = o.rect || { anchorMin: [0, 0], anchorMax: [1, 1], size: [0, 0] };
    const pos = r.position || [0, 0];
    const box = { min: [0, 0], max: [0, 0] };
    for (const i of [0, 1]) {
      const a = parent.min[i] + (parent.max[i] - parent.min[i]) * r.anchorMin[i];
      const b = parent.min[i] + (parent.max[i] - parent.min[i]) * r.anchorMax[i];
      const centre = (a + b) / 2 + pos[i];
      const size = b - a + r.size[i];
      box.min[i] = centre - size / 2;
      box.max[i] = centre + size / 2;
    }
    parent = box;
    list = o.children || [];
  }
  const scale = pageWidth / 1920;
  assert.equal(Math.round(pageHeight / scale), 1080, "the layout here is worked out for 16:9 pages");
  return { x: ((parent.min[0] + parent.max[0]) / 2) * scale,
           y: pageHeight - ((parent.min[1] + parent.max[1]) / 2) * scale };
}

test("a first visit claims the bonus and wins level 1 by held keys; a reload keeps the coins and the level", async () => {
  const context = await browser.newContext({ viewport: { width: 480, height: 270 } });
  const page = await context.newPage();
  const seen = watchPage(page);
  const fixed = "--fixed-dt 0.0166 --seed 1";

  // The first start asks the privacy question; this run only waits for it, so the data folder
  // exists. Then no ads for the rest, as the desktop's end-to-end runs have it.
  await page.goto(pageUrl(server.url, { args: fixed, check: 'expect-active "Ads Overlay/Screens/Privacy" 60\n' }));
  assert.equal(await runEnded(page, 120_000), 0, seen.lines.join("\n"));
  const stored = await page.evaluate(() => {
    Module.FS.writeFile("/persist/data/tractor/Ads SDK.json", '{"type": "AdsSdkSettings", "fill": 0}');
    return Module.tractorStorage.whenSaved();
  });
  assert.equal(stored, true, "the browser gave the page IndexedDB");

  await page.goto(pageUrl(server.url, { args: fixed, script: script("level1.txt") }));
  await page.waitForFunction(() => window.tractorPage.menuFrameMs !== null, null, { timeout: 120_000 });
  await shoot(page, "main-menu.png");
  // The script ends with its last step, after the level's outcome screen: status 0.
  assert.equal(await runEnded(page, 300_000), 0, seen.lines.join("\n"));
  assert.equal(await page.evaluate(() => Module.tractorStorage.whenSaved()), true);

  // The same tab, reloaded: only what IndexedDB kept can answer these checks.
  const kept = pageUrl(server.url, { args: fixed, check: script("kept.txt") });
  await page.evaluate((url) => history.replaceState(null, "", url), kept);
  seen.lines.length = 0;
  await page.reload();
  assert.equal(await runEnded(page, 120_000), 0, seen.lines.join("\n"));
  assert.deepEqual(seen.faults, []);
  await context.close();
});

test("two fingers hold Gas and Right at once, and the tractor turns right while it moves", async () => {
  const viewport = { width: 480, height: 270 };
  const context = await browser.newContext({ viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  const page = await context.newPage();
  const seen = watchPage(page);
  const gas = centreOnPage("GamePlay.json", "Canvas/Driving Controls/Pedals/Gas", viewport.width, viewport.height);
  const right = centreOnPage("GamePlay.json", "Canvas/Driving Controls/Steer Buttons/Right",
                             viewport.width, viewport.height);

  // The checks confirm the objective with the Return key, mark the tractor while it stands, leave
  // the fingers their frames, then measure. Scripts count time in frames (1/60 s each), and so does
  // this test, through the frame count the page keeps.
  const checks = "expect-scene GamePlay 60\nwait 0.5\nkey return\nwait 0.5\n" +
                 'expect-inactive "Canvas/Objective Screen"\nmark Tractors/Tractor_1\nwait 3\n' +
                 "expect-forward Tractors/Tractor_1 2\nexpect-turned Tractors/Tractor_1 10\n";
  // Game time by frames too, so the level's countdown cannot run out on a slow machine.
  await page.goto(pageUrl(server.url, { args: "--scene GamePlay --seed 1 --fixed-dt 0.0166", check: checks }));
  await page.waitForFunction(() => window.tractorPage.scene === "GamePlay", null, { timeout: 120_000 });
  const first = await page.evaluate(() => Module.tractorFrames);
  // A run that ended early has no more frames: the status below tells why.
  const frameReached = (n) => page.waitForFunction(
    (at) => Module.tractorFrames >= at || window.tractorPage.ended !== null, first + n,
    { timeout: 120_000, polling: 50 });

  // Phones report three device pixels a point; the page draws at most two.
  const canvasWidth = await page.evaluate(() => document.getElementById("canvas").width);
  assert.equal(canvasWidth, viewport.width * 2);

  const cdp = await context.newCDPSession(page);
  const points = [{ x: gas.x, y: gas.y, id: 1 }, { x: right.x, y: right.y, id: 2 }];
  // A second and a half of full lock on full gas: a quarter circle or so, not yet a full one.
  await frameReached(90);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points });
  await frameReached(150);
  await shoot(page, "level-two-fingers.png");
  await frameReached(180);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  const scenes = await page.evaluate(() => JSON.stringify(window.tractorPage.sceneDrawnMs));
  assert.equal(await runEnded(page, 120_000), 0, seen.lines.join("\n") + "\nscenes: " + scenes);
  assert.deepEqual(seen.faults, []);
  await context.close();
});

test("a phone held upright sees the turn card, and the first tap asks for full screen", async () => {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const seen = watchPage(page);
  await page.goto(pageUrl(server.url, { check: 'expect-active "Ads Overlay/Screens/Privacy" 60\n' }));
  const shown = () => page.evaluate(() => getComputedStyle(document.getElementById("turn-card")).display !== "none");
  assert.equal(await shown(), true);
  await shoot(page, "portrait-card.png");
  await page.setViewportSize({ width: 640, height: 360 });
  assert.equal(await shown(), false);
  assert.equal(await runEnded(page, 120_000), 0);
  await page.touchscreen.tap(320, 180);
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
  assert.deepEqual(seen.faults, []);
  await context.close();
});

test("a browser gone offline is told by its online events, and the no-internet panel covers the game", async () => {
  const context = await browser.newContext({ viewport: { width: 480, height: 270 } });
  const page = await context.newPage();
  const seen = watchPage(page);
  await page.goto(pageUrl(server.url, { check: 'expect-active "No Internet Panel" 120\n' }));
  await page.waitForFunction(() => window.tractorPage.scene !== null, null, { timeout: 120_000 });
  assert.equal(await page.evaluate(() => navigator.onLine), true);
  await context.setOffline(true);
  assert.equal(await runEnded(page, 120_000), 0, seen.lines.join("\n"));
  await context.setOffline(false);
  assert.deepEqual(seen.faults, []);
  await context.close();
});

test("a browser that gives no IndexedDB gets the on-screen notice that progress cannot be saved", async () => {
  const context = await browser.newContext({ viewport: { width: 480, height: 270 } });
  await context.addInitScript(() => Object.defineProperty(window, "indexedDB", { value: undefined }));
  const page = await context.newPage();
  const seen = watchPage(page);
  await page.goto(pageUrl(server.url, { args: "--verbose", check: 'expect-active "Ads Overlay/Screens/Privacy" 60\n' }));
  assert.equal(await runEnded(page, 120_000), 0, seen.lines.join("\n"));
  await shoot(page, "no-storage.png");
  assert.equal(await page.evaluate(() => Module.tractorStorage.refused), true);
  assert.ok(seen.lines.some((l) => /ui: notice on screen: Progress cannot be saved/.test(l)), seen.lines.join("\n"));
  // Every console error here is one of the game's lines about the folder it could not make.
  assert.deepEqual(seen.faults.filter((f) => !f.includes("/storage-refused/")), []);
  await context.close();
});

test("the loading bar fills while the content downloads, then gives way to the game", async () => {
  const context = await browser.newContext({ viewport: { width: 480, height: 270 } });
  const page = await context.newPage();
  const seen = watchPage(page);
  // A slow line (about 2 MB/s), so the content takes a while and the bar can be seen part-way.
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions",
                 { offline: false, latency: 20, downloadThroughput: 2_000_000, uploadThroughput: 1_000_000 });
  // Every value the bar shows, from the page's first moment.
  await page.addInitScript(() => {
    window.barValues = [];
    document.addEventListener("DOMContentLoaded", () => {
      const bar = document.getElementById("loading");
      new MutationObserver(() => window.barValues.push(Number(bar.getAttribute("aria-valuenow"))))
        .observe(bar, { attributes: true, attributeFilter: ["aria-valuenow"] });
    });
  });
  await page.goto(pageUrl(server.url, { check: 'expect-active "Ads Overlay/Screens/Privacy" 60\n' }));
  await page.waitForFunction(() => window.barValues.some((v) => v > 10 && v < 90), null, { timeout: 60_000 });
  assert.equal(await page.locator("#loading").isVisible(), true);
  await shoot(page, "loading.png");
  await page.waitForFunction(() => document.getElementById("loading").classList.contains("done"), null,
                             { timeout: 120_000 });
  const values = await page.evaluate(() => window.barValues);
  assert.deepEqual(values, [...values].sort((a, b) => a - b), "the bar only fills");
  assert.equal(values[values.length - 1], 100);
  assert.equal(await runEnded(page, 120_000), 0);
  assert.deepEqual(seen.faults, []);
  await context.close();
});
