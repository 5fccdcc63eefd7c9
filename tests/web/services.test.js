// The page's services in a real browser: sounds reach Web Audio (and the sound switch and
// another tab in front silence them; under the browser's own autoplay policy they start
// at the first touch), a stored setting survives a browser restart, and an
// analytics hit reaches a loopback server only when config.json names an endpoint.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

// Records what reaches Web Audio: files decoded and sources started.
function recordAudio() {
  window.audioSeen = {decoded: 0, started: 0};
  const decode = BaseAudioContext.prototype.decodeAudioData;
  BaseAudioContext.prototype.decodeAudioData = function (...args) {
    window.audioSeen.decoded++;
    return decode.apply(this, args);
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.audioSeen.started++;
    return start.apply(this, args);
  };
}

async function toMainScreen(page) {
  await h.tap(page, 538, 203);
  await h.waitForScreen(page, 'MainScreen');
}

test('sounds reach Web Audio; the sound switch and another tab in front silence them', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t);
  const {page, problems} = await h.openGame(browser, site.url, {before: recordAudio});
  await toMainScreen(page);
  await page.waitForFunction(() => window.audioSeen.started >= 2 && window.audioSeen.decoded >= 2,
    {timeout: 30000});
  const gains = () => page.evaluate(() => {
    const A = window.Module.habitsAudio;
    const round = (v) => Math.round(v * 1000) / 1000;
    return {music: round(A.musicGain.gain.value), effects: round(A.fxGain.gain.value),
      state: A.ctx.state};
  });
  assert.deepStrictEqual(await gains(), {music: 0.2, effects: 1, state: 'running'});

  // Another page brought to the front: the game's tab is hidden, it goes to the
  // background and its audio context sleeps; back in front, it sounds again.
  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden' &&
    window.Module.habitsAudio.ctx.state === 'suspended', {timeout: 30000});
  assert.deepStrictEqual(await gains(), {music: 0, effects: 0, state: 'suspended'});
  await page.bringToFront();
  await page.waitForFunction(() => window.Module.habitsAudio.ctx.state === 'running',
    {timeout: 30000});
  assert.deepStrictEqual(await gains(), {music: 0.2, effects: 1, state: 'running'});
  await other.close();

  // The sound switch.
  await h.waitGame(page, 1);
  await h.tapPicture(page, 'Main_soundon.png');
  await h.whereIs(page, 'Main_soundoff.png');
  assert.deepStrictEqual(await gains(), {music: 0, effects: 0, state: 'running'});
  assert.deepStrictEqual(problems, []);
});

test('with the browser\'s own autoplay policy sound starts at the first touch', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t, undefined, {gestureForSound: true});
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.setViewport({width: 1024, height: 768, hasTouch: true});
  await page.evaluateOnNewDocument(recordAudio);
  // Puppeteer's own evaluations count as a user's gesture for the page: these do not.
  const cdp = await page.createCDPSession();
  const quiet = async (expression) => (await cdp.send('Runtime.evaluate',
    {expression, returnByValue: true, awaitPromise: true})).result.value;
  const until = async (expression) => {
    for (let i = 0; i < 600 && !(await quiet(expression)); ++i) await new Promise((r) => setTimeout(r, 50));
    assert.ok(await quiet(expression), expression);
  };
  await page.goto(site.url, {waitUntil: 'load'});
  await until('!!(window.littleHabits && window.littleHabits.query("screen") && window.Module.habitsAudio)');
  assert.strictEqual(await quiet('navigator.userActivation.hasBeenActive'), false);
  assert.strictEqual(await quiet('window.Module.habitsAudio.ctx.state'), 'suspended');
  const splash = await quiet('window.littleHabits.worldToPage(538, 203)');
  await page.touchscreen.tap(splash.x, splash.y);
  await until('window.Module.habitsAudio.ctx.state === "running" && window.audioSeen.started >= 1');
  await until('window.littleHabits.query("screen") === "MainScreen"');
  assert.deepStrictEqual(problems, []);
});

test('a stored setting survives a browser restart', async (t) => {
  const site = await h.serveSite();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'habits-web-'));
  let browser = await h.launch({userDataDir: profile});
  t.after(async () => {
    await browser.close();
    await site.close();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  let {page, problems} = await h.openGame(browser, site.url);
  await toMainScreen(page);
  await h.waitGame(page, 1);
  await h.tapPicture(page, 'Main_multi.png');
  await h.waitGame(page, 0.5);
  await h.tapPicture(page, 'Language_2.png');
  await h.whereIs(page, 'Title_german.png');
  await page.waitForFunction(() => window.Module.habitsStoreSyncs > 0, {timeout: 30000});
  assert.deepStrictEqual(problems, []);
  await browser.close();

  browser = await h.launch({userDataDir: profile});
  ({page, problems} = await h.openGame(browser, site.url));
  await toMainScreen(page);
  await h.whereIs(page, 'Title_german.png');
  assert.deepStrictEqual(problems, []);
});

test('an analytics hit reaches the server only with an endpoint configured', async (t) => {
  const hits = await h.serveHits();
  const plain = await h.serveSite();
  const configured = await h.serveSite({config: {analytics: {endpoint: hits.url + 'collect'}}});
  const browser = await h.launch();
  t.after(async () => {
    await browser.close();
    await Promise.all([hits.close(), plain.close(), configured.close()]);
  });

  // No endpoint: the hit is only logged.
  let {page, problems} = await h.openGame(browser, plain.url);
  await toMainScreen(page);
  await h.waitForEvent(page, (e) => e.ev === 'log' && e.text.startsWith('Analytics (not sent)'));
  assert.deepStrictEqual(hits.hits, []);
  assert.deepStrictEqual(problems, []);
  await page.close();

  ({page, problems} = await h.openGame(browser, configured.url));
  await toMainScreen(page);
  await h.waitForEvent(page, (e, url) => e.ev === 'http' && e.url.startsWith(url), hits.url + 'collect?');
  await h.waitForEvent(page, (e) => e.ev === 'log' && e.text === 'Success. Thank You');
  assert.strictEqual(hits.hits.length, 1, hits.hits.join('\n'));
  assert.match(hits.hits[0], /^\/collect\?v=1&.*&cd=Mainview&/);
  assert.deepStrictEqual(problems, []);
});

test('a lost WebGL context is drawn again once the browser restores it', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t);
  const {page, problems} = await h.openGame(browser, site.url);
  await toMainScreen(page);
  // The middle pixel of the canvas, as the page shows it (drawn and read in one task: the
  // canvas keeps no picture after it is shown).
  const middle = () => page.evaluate(() => {
    window.Module.ccall('habits_web_advance', null, ['number'], [0]);
    const c = document.createElement('canvas');
    c.width = c.height = 1;
    const gl = document.getElementById('canvas');
    c.getContext('2d').drawImage(gl, gl.width / 2, gl.height / 2, 1, 1, 0, 0, 1, 1);
    return Array.from(c.getContext('2d').getImageData(0, 0, 1, 1).data);
  });
  await h.waitGame(page, 0.5);
  assert.notDeepStrictEqual((await middle()).slice(0, 3), [0, 0, 0]);

  await page.evaluate(() => {
    window.lostContext = document.getElementById('canvas').getContext('webgl')
      .getExtension('WEBGL_lose_context');
    window.lostContext.loseContext();
  });
  await h.waitForEvent(page, (e) => e.ev === 'log' && e.text.includes('context was lost'));
  await page.evaluate(() => window.lostContext.restoreContext());
  await h.waitForEvent(page, (e) => e.ev === 'log' && e.text.includes('context is back'));
  await h.waitGame(page, 0.2);
  assert.strictEqual(await page.evaluate(() => window.littleHabits.query('view').drawn), true);
  assert.notDeepStrictEqual((await middle()).slice(0, 3), [0, 0, 0]);
  assert.strictEqual(await page.evaluate(() => window.littleHabits.query('screen')), 'MainScreen');
  assert.deepStrictEqual(problems, []);
});

test('the host bridge: the page\'s host gets the calls and can call back', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t);
  const host = () => {
    window.hostCalls = [];
    window.littleHabitsHost = new Proxy({}, {
      get: (target, name) => (...args) => window.hostCalls.push([name, ...args]),
      has: () => true,
    });
  };
  const {page, problems} = await h.openGame(browser, site.url, {before: host});
  await toMainScreen(page);
  const calls = () => page.evaluate(() => window.hostCalls);
  assert.ok((await calls()).some((c) => c[0] === 'call_multilang' && c[1] === '10'));

  // Escape and the browser's back gesture are the back key: on the main screen it goes
  // to the host, which leaves.
  await h.waitGame(page, 1);
  await page.keyboard.press('Escape');
  await page.evaluate(() => history.back());
  await page.waitForFunction(() => window.hostCalls.filter((c) => c[0] === 'getInstance')
    .length === 2, {timeout: 30000});

  await page.evaluate(() => {
    window.littleHabits.scaleMyView('90');
    window.littleHabits.isAdColonyAdAvailable();
  });
  await h.waitForEvent(page, (e) => e.ev === 'log' && e.text === '90 View Scale');
  await h.waitForEvent(page, (e) => e.ev === 'store' && e.key === 'isAdColonyAdAvailable');
  assert.deepStrictEqual(problems, []);
});

test('once loaded, the page plays offline', async (t) => {
  const site = await h.serveSite();
  const browser = await h.launch();
  t.after(() => browser.close());
  const {page, problems} = await h.openGame(browser, site.url);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null &&
    window.littleHabits.allFetched, {timeout: 30000});
  await site.close();
  await page.reload({waitUntil: 'load'});
  await h.waitForScreen(page, 'SplashActivity');
  await toMainScreen(page);
  // A later screen's files come from the cache too.
  await h.waitGame(page, 1);
  await h.tapPicture(page, 'Main_play.png');
  await h.waitForScreen(page, 'Character_Selection');
  assert.deepStrictEqual(problems, []);
  // The server is gone indeed: what the service worker does not keep is out of reach.
  assert.strictEqual(await page.evaluate(() => fetch('CMakeCache.txt').then(() => 'fetched',
    () => 'offline')), 'offline');
});
