// The physics demo on the page, reached only by ?start=PhysicsDemo: taps drop boxes that
// land with a thud and stand on the ground, drawn as the generated box pictures; an
// unknown name starts at the splash with a log line.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const h = require('./harness');

test('?start=PhysicsDemo drops a box on each tap', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t);

  const {page, problems} = await h.openGame(browser, site.url + '?start=PhysicsDemo');
  await h.waitForScreen(page, 'PhysicsDemo');
  for (const x of [300, 512, 700]) await h.tap(page, x, 600);
  await h.waitForEvent(page, (e) => e.ev === 'box' && e.id === 3);
  await h.waitForEvent(page, (e) => e.ev === 'effect' && e.file === 'Physics_thud.ogg');
  await h.waitGame(page, 3);
  const boxes = await page.evaluate(() => {
    const out = [];
    const walk = (n) => {
      if (/^PhysicsBox_/.test(n.picture)) out.push(n);
      (n.children || []).forEach(walk);
    };
    walk(window.littleHabits.query('dump'));
    return out;
  });
  assert.strictEqual(boxes.length, 3);
  // Each stands on the ground (its top edge at design y 48), none fell through it.
  for (const b of boxes) assert.ok(b.pos[1] > 48 && b.pos[1] < 120, JSON.stringify(b.pos));
  assert.deepStrictEqual(problems, []);
});

test('?start= with an unknown name starts at the splash', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t);
  const {page} = await h.openGame(browser, site.url + '?start=NoSuchScreen');
  assert.strictEqual(await page.evaluate(() => window.littleHabits.query('screen')), 'SplashActivity');
  await h.waitForEvent(page, (e) => e.ev === 'log' && /no screen is named 'NoSuchScreen'/.test(e.text));
});
