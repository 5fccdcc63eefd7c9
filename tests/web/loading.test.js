// How the page arrives over a phone's connection (a loopback server that shapes its
// answers as Fast 3G: Chromium's own throttling does not see a service worker's fetches):
// little before the first frame, with the loading bar from the first paint; the rest
// fetched ahead once, kept for a start without the network; a missing or damaged file
// ends in a picture with a retry button, and is never kept.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {execFileSync} = require('node:child_process');
const h = require('./harness');

// Answers with a body, by path.
function downloads(site) {
  const n = {};
  for (const r of site.requests) if (r.status === 200) n[r.path] = (n[r.path] || 0) + 1;
  return n;
}
const sum = (site) => site.requests.reduce((a, r) => a + r.bytes, 0);

async function failureShown(page) {
  await page.waitForFunction(() => !document.getElementById('failure').hidden, {timeout: 15000});
  return page.evaluate(() => {
    const r = document.getElementById('retry').getBoundingClientRect();
    return {retry: Math.min(r.width, r.height) >= 44, bar: document.getElementById('progress').hidden};
  });
}

test('on Fast 3G the first frame needs little, the bar shows at once, and each file comes once', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t, {shape: h.fast3g});
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.setViewport({width: 1024, height: 768, hasTouch: true});
  await page.evaluateOnNewDocument(() => { window.Module = {habitsTrace: true}; });
  await page.goto(site.url, {waitUntil: 'domcontentloaded'});
  // Drawn by the page itself, before any script has run.
  const bar = await page.evaluate(() => {
    const p = document.getElementById('progress');
    return !p.hidden && p.getBoundingClientRect().width > 100;
  });
  assert.ok(bar, 'no loading bar on the first paint');
  await page.waitForFunction(() => window.littleHabits && window.littleHabits.firstFrame,
    {timeout: 30000, polling: 50});
  const first = sum(site);
  const ms = await page.evaluate(() => window.littleHabits.firstFrame);
  t.diagnostic(`first frame after ${Math.round(ms)} ms, ${first} bytes`);
  assert.ok(first <= 600000, `${first} bytes before the first frame`);
  assert.strictEqual(await page.evaluate(() => window.littleHabits.query('screen')), 'SplashActivity');

  // The rest at full speed: the whole game, each file once, kept by the service worker.
  site.setShape(null);
  await page.waitForFunction(() => window.littleHabits.allFetched &&
    navigator.serviceWorker.controller !== null, {timeout: 30000});
  const total = sum(site);
  t.diagnostic(`whole game ${total} bytes`);
  assert.ok(total <= 4000000, `${total} bytes in all`);
  const twice = Object.entries(downloads(site)).filter(([, n]) => n > 1);
  assert.deepStrictEqual(twice, []);
  assert.ok(site.requests.some((r) => r.path === '/littlehabits.wasm' && r.bytes < 300000),
    'the program did not come compressed');

  // Started again: nothing comes again, and a later screen's files are there.
  const before = site.requests.length;
  await page.reload({waitUntil: 'load'});
  await h.waitForScreen(page, 'SplashActivity');
  await h.tap(page, 538, 203);
  await h.waitForScreen(page, 'MainScreen');
  await h.waitGame(page, 1);
  await h.tapPicture(page, 'Main_play.png');
  await h.waitForScreen(page, 'Character_Selection');
  const again = site.requests.slice(before).filter((r) => r.status === 200 &&
    r.path !== '/config.json' && r.path !== '/sw.js');
  assert.deepStrictEqual(again, []);
  assert.deepStrictEqual(problems, []);
});

test('on "lie-fi" (a server that accepts and never answers) a reload plays from the cache', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t);
  const {page, problems} = await h.openGame(browser, site.url);
  await page.waitForFunction(() => window.littleHabits.allFetched &&
    navigator.serviceWorker.controller !== null, {timeout: 30000});
  site.hang.push('/', '/index.html', '/page.js', '/page.css', '/version.json', '/config.json',
    '/sw.js', '/littlehabits.js', '/littlehabits.wasm', '/start.data', '/start.json');
  const started = Date.now();
  await page.reload({waitUntil: 'load'});
  await h.waitForScreen(page, 'SplashActivity');
  t.diagnostic(`playing ${Date.now() - started} ms after the reload`);
  await h.tap(page, 538, 203);
  await h.waitForScreen(page, 'MainScreen');
  assert.deepStrictEqual(problems, []);
});

test('a missing program or a damaged package ends in a picture with a retry button, and is not kept', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t);
  for (const fault of [{missing: '/littlehabits.wasm'}, {truncate: '/start.data'}, {hang: '/littlehabits.js'}]) {
    const [kind, file] = Object.entries(fault)[0];
    site[kind].push(file);
    // A browser profile of its own: nothing kept from the cases before.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 1024, height: 768, hasTouch: true});
    await page.evaluateOnNewDocument(() => { window.Module = {habitsTrace: true}; });
    await page.goto(site.url, {waitUntil: 'load'});
    const shown = await failureShown(page).catch((e) => { throw new Error(kind + ' ' + file + ': ' + e.message); });
    assert.deepStrictEqual(shown, {retry: true, bar: true}, kind + ' ' + file);
    // Nothing damaged was kept.
    const kept = await page.evaluate(async (name) => {
      const keys = await caches.keys();
      for (const k of keys) if (await (await caches.open(k)).match(name)) return k;
      return null;
    }, file.slice(1));
    assert.strictEqual(kept, null, file + ' was cached');
    // Mended on the server, the retry button starts the game.
    site[kind].splice(site[kind].indexOf(file), 1);
    await page.tap('#retry');
    await h.waitForScreen(page, 'SplashActivity');
    assert.strictEqual(await page.evaluate(() => document.getElementById('failure').hidden), true);
    await context.close();
  }
});

test('a later screen whose files cannot come shows the picture; the retry brings the screen', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t, {missing: ['/select.data']});
  const {page, problems} = await h.openGame(browser, site.url);
  await h.tap(page, 538, 203);
  await h.waitForScreen(page, 'MainScreen');
  await h.waitGame(page, 1);
  await h.tapPicture(page, 'Main_play.png');
  assert.deepStrictEqual(await failureShown(page), {retry: true, bar: true});
  // The title screen stands meanwhile, its clock stopped.
  const time = await page.evaluate(() => window.littleHabits.query('time'));
  await new Promise((r) => setTimeout(r, 300));
  assert.strictEqual(await page.evaluate(() => window.littleHabits.query('time')), time);
  assert.strictEqual(await page.evaluate(() => window.littleHabits.query('screen')), 'MainScreen');
  site.missing.length = 0;
  await page.tap('#retry');
  await h.waitForScreen(page, 'Character_Selection');
  // The browser reports the 404 itself; nothing else went wrong.
  assert.deepStrictEqual(problems.filter((p) => !p.includes('Failed to load resource')), []);
});

// The built site again as a new version: the same build with another page style, staged
// as the build stages it (its compressed forms left out: they would be the old ones).
function newVersion(dir) {
  const src = path.join(dir, 'src'), out = path.join(dir, 'site');
  fs.cpSync(path.join(h.root, 'web'), src, {recursive: true});
  fs.appendFileSync(path.join(src, 'page.css'), '/* the next version */\n');
  fs.cpSync(h.site, out, {recursive: true,
    filter: (f) => !/\.(br|gz)$/.test(f)});
  execFileSync('cmake', ['-DSRC=' + src, '-DOUT=' + out,
    '-DGROUPS=' + path.join(h.site, '..', 'groups.json'), '-P', path.join(src, 'stage.cmake')]);
  return {root: out, version: JSON.parse(fs.readFileSync(path.join(out, 'version.json'))).version};
}

test('a new version served under a long max-age is played at the next start, never mixed with the old', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'habits-version-'));
  const next = newVersion(dir);
  const site = await h.serveSite({headers: {'Cache-Control': 'max-age=3600'}});
  const browser = await h.launch();
  t.after(async () => {
    await browser.close();
    await site.close();
    fs.rmSync(dir, {recursive: true, force: true});
  });
  const {page, problems} = await h.openGame(browser, site.url);
  await page.waitForFunction(() => window.littleHabits.allFetched &&
    navigator.serviceWorker.controller !== null, {timeout: 30000});
  const first = await page.evaluate(() => window.littleHabits.version);
  assert.notStrictEqual(first, next.version);

  site.setRoot(next.root);
  // Each start plays one version whole: the page's, whose files it checks by their hashes.
  const played = [];
  for (let i = 0; i < 3; ++i) {
    await page.reload({waitUntil: 'load'});
    await h.waitForScreen(page, 'SplashActivity');
    played.push(await page.evaluate(async () => ({
      page: window.littleHabits.version,
      css: (await (await fetch('page.css')).text()).includes('the next version'),
    })));
    // Until the next start the new version's worker has time to set itself up, as it
    // has while the child plays.
    await page.waitForFunction(async (v) => {
      const r = await navigator.serviceWorker.getRegistration();
      return r && r.active && r.active.state === 'activated' && !r.installing && !r.waiting &&
        (await caches.keys()).includes('little-habits-' + v);
    }, {timeout: 30000, polling: 100}, next.version);
  }
  t.diagnostic(JSON.stringify(played));
  // The start that finds the new version plays the old one and fetches the new; the next
  // plays the new, its page style with it.
  assert.deepStrictEqual(played.map((p) => p.page), [first, next.version, next.version]);
  assert.deepStrictEqual(played.map((p) => p.css), [false, true, true]);
  assert.deepStrictEqual(problems, []);

  // The same without a service worker: the HTTP cache holds the old page for an hour.
  site.setRoot(h.site);
  const context = await browser.createBrowserContext();
  const bare = await context.newPage();
  await bare.setBypassServiceWorker(true);
  await bare.evaluateOnNewDocument(() => { window.Module = {habitsTrace: true}; });
  await bare.goto(site.url, {waitUntil: 'load'});
  await h.waitForScreen(bare, 'SplashActivity');
  await bare.waitForFunction(() => window.littleHabits.allFetched, {timeout: 30000});
  site.setRoot(next.root);
  const versions = [];
  for (let i = 0; i < 2; ++i) {
    await bare.reload({waitUntil: 'load'});
    await h.waitForScreen(bare, 'SplashActivity');
    versions.push(await bare.evaluate(() => window.littleHabits.version));
    // The first frame's check for a new build has had its answer.
    await bare.waitForFunction(() => window.littleHabits.buildChecked, {timeout: 30000});
  }
  assert.deepStrictEqual(versions, [first, next.version]);
  await context.close();
});
