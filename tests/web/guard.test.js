// The back key on the title with no host page: the page's leave prompt, as the desktop's.
// Taps about and the back gesture do not get a child out; holding the bar does.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const h = require('./harness');

const shown = (page) => page.evaluate(() => !document.getElementById('leave').hidden);

test('the back key on the title asks first; only a held bar leaves', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t);
  const {page, problems} = await h.openGame(browser, site.url);
  await h.tap(page, 538, 203);
  await h.waitForScreen(page, 'MainScreen');
  await h.waitGame(page, 1);

  // Escape, then the back gesture: the prompt each time, the game still there.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('leave').hidden, {timeout: 10000});
  // A tap beside the bar: back to the game.
  await page.touchscreen.tap(20, 20);
  assert.strictEqual(await shown(page), false);
  await page.evaluate(() => history.back());
  await page.waitForFunction(() => !document.getElementById('leave').hidden, {timeout: 10000});
  // A short press on the bar does not leave.
  const bar = await page.evaluate(() => {
    const r = document.getElementById('leave-bar').getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2, h: r.height};
  });
  assert.ok(bar.h >= 44, `the bar is ${bar.h} CSS px high`);
  await page.touchscreen.touchStart(bar.x, bar.y);
  await new Promise((r) => setTimeout(r, 500));
  await page.touchscreen.touchEnd();
  await h.waitGame(page, 0.3);
  assert.strictEqual(await page.evaluate(() => window.littleHabits.query('screen')), 'MainScreen');
  assert.strictEqual(new URL(page.url()).origin, new URL(site.url).origin);

  // Held two seconds: the page goes back past the game.
  await Promise.all([page.waitForNavigation({timeout: 10000}),
    page.touchscreen.touchStart(bar.x, bar.y)]);
  assert.strictEqual(page.url(), 'about:blank');
  assert.deepStrictEqual(problems, []);
});

// What a finger meets on a phone: upright, the picture that asks to turn it over the whole
// page (the game's buttons would be under 44 CSS px); turned, the game.
test('a phone held upright is asked to turn; turned, it plays', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t);
  const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
  const {page, problems} = await h.openGame(browser, site.url, {viewport: phone});
  const cover = () => page.evaluate(() => {
    const r = document.getElementById('turn').getBoundingClientRect();
    const top = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
    return {covers: r.width >= innerWidth && r.height >= innerHeight,
      onTop: !!top && !!top.closest('#turn')};
  });
  assert.deepStrictEqual(await cover(), {covers: true, onTop: true});
  // 74 design points (the sound switch) at this scale, in CSS px.
  const px = await page.evaluate(() => {
    const v = window.littleHabits.query('view');
    return 74 * v.scale * document.getElementById('canvas').getBoundingClientRect().width / v.frame[0];
  });
  t.diagnostic(`upright: ${px.toFixed(1)} CSS px for a 74-point button`);

  await page.setViewport({...phone, width: 844, height: 390});
  // The picture gone and the game laid out for the turned screen (a touch is placed by
  // that layout).
  await page.waitForFunction(() => {
    const c = document.getElementById('canvas');
    const v = window.littleHabits.query('view');
    return getComputedStyle(document.getElementById('turn')).display === 'none' &&
      c.width > c.height && v.frame[0] === c.width && v.frame[1] === c.height;
  }, {timeout: 10000});
  await h.waitGame(page, 0.2);
  await h.tap(page, 538, 203);
  await h.waitForScreen(page, 'MainScreen');
  assert.deepStrictEqual(problems, []);
});
