// How the page arrives over Fast 3G (1.44 Mbit/s, 562 ms round trip, shaped by the test
// harness's loopback server, which a service worker's fetches go through too): the first
// frame and its bytes cold, a start again with the service worker, a reload on "lie-fi"
// (a server that accepts and never answers), a later screen after its tap (the child
// quick, and one who stays 15 s on the title), and the whole game's bytes.
//   node bench/web/delivery.js
// Prints one JSON object. scripts/bench-web runs it.
'use strict';

const h = require('../../tests/web/harness');

const sum = (site, from = 0) => site.requests.slice(from).reduce((a, r) => a + r.bytes, 0);

async function coldPage(browser, site) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1024, height: 768, hasTouch: true});
  await page.evaluateOnNewDocument(() => { window.Module = {habitsTrace: true}; });
  const from = site.requests.length;
  await page.goto(site.url, {waitUntil: 'domcontentloaded'});
  await page.waitForFunction(() => window.littleHabits && window.littleHabits.firstFrame,
    {timeout: 60000, polling: 20});
  return {context, page, firstFrameMs: await page.evaluate(() => window.littleHabits.firstFrame),
    bytes: sum(site, from)};
}

// From the splash's first frame: the splash tapped after `splash` s, the title's play
// button after `title` s more; the ms from that tap to the character selection.
async function laterScreen(page, {splash, title}) {
  await new Promise((r) => setTimeout(r, splash * 1000));
  await h.tap(page, 538, 203);
  await h.waitForScreen(page, 'MainScreen');
  await h.waitGame(page, title);
  const p = await h.whereIs(page, 'Main_play.png');
  const t0 = Date.now();
  await h.tap(page, p.x, p.y);
  await h.waitForScreen(page, 'Character_Selection');
  return Date.now() - t0;
}

async function main() {
  const site = await h.serveSite({shape: h.fast3g});
  const browser = await h.launch();
  const out = {};
  try {
    let {context, page, firstFrameMs, bytes} = await coldPage(browser, site);
    out.coldFirstFrameMs = Math.round(firstFrameMs);
    out.coldBytesBeforeFirstFrame = bytes;
    out.quickChildPlayTapToScreenMs = await laterScreen(page, {splash: 1, title: 1});
    await page.waitForFunction(() => window.littleHabits.allFetched &&
      navigator.serviceWorker.controller !== null, {timeout: 120000});
    out.wholeGameBytes = sum(site);

    // Again, with the service worker and the cache.
    const from = site.requests.length;
    const t0 = Date.now();
    await page.reload({waitUntil: 'domcontentloaded'});
    await page.waitForFunction(() => window.littleHabits && window.littleHabits.firstFrame,
      {timeout: 60000, polling: 20});
    out.warmFirstFrameMs = Date.now() - t0;
    out.warmBytes = sum(site, from);

    // Lie-fi: every request accepted and never answered.
    site.hang.push(...new Set(site.requests.map((r) => r.path)), '/');
    const t1 = Date.now();
    await page.reload({waitUntil: 'domcontentloaded'});
    await page.waitForFunction(() => window.littleHabits && window.littleHabits.firstFrame,
      {timeout: 60000, polling: 20});
    out.lieFiFirstFrameMs = Date.now() - t1;
    site.hang.length = 0;
    await context.close();

    // A child who stays on the title while the rest comes.
    ({context, page} = await coldPage(browser, site));
    out.patientChildPlayTapToScreenMs = await laterScreen(page, {splash: 2, title: 15});
    await context.close();
  } finally {
    await browser.close();
    await site.close();
  }
  console.log(JSON.stringify(out, null, 1));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
