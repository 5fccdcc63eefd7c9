// A child's way through the page in a real browser, by touch: the splash, the language
// chosen on the main screen and kept over a reload, a character, the kitchen and a dish
// from the menu book served by dragging it to the mouth. No page or console error.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

test('the page plays from the splash to a served dish', async (t) => {
  const site = await h.serveSite();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'habits-web-'));
  const browser = await h.launch({userDataDir: profile});
  t.after(async () => {
    await browser.close();
    await site.close();
    fs.rmSync(profile, {recursive: true, force: true});
  });

  const {page, problems} = await h.openGame(browser, site.url);
  try {
    assert.strictEqual(await page.evaluate(() => window.littleHabits.query('screen')), 'SplashActivity');
    await h.tap(page, 538, 203);
    await h.waitForScreen(page, 'MainScreen');
    await h.whereIs(page, 'Title_English.png');
    await h.waitGame(page, 1);

    // French, from the language popup; the store is flushed and kept by the browser.
    await h.tapPicture(page, 'Main_multi.png');
    // The popup grows in first.
    await h.waitGame(page, 0.5);
    await h.tapPicture(page, 'Language_1.png');
    await h.whereIs(page, 'Title_french.png');
    await page.waitForFunction(() => window.Module.habitsStoreSyncs > 0, {timeout: 30000});

    await page.reload({waitUntil: 'load'});
    await h.waitForScreen(page, 'SplashActivity');
    await h.tap(page, 538, 203);
    await h.waitForScreen(page, 'MainScreen');
    await h.whereIs(page, 'Title_french.png');

    // The play button grows in first.
    await h.waitGame(page, 1);
    await h.tapPicture(page, 'Main_play.png');
    await h.waitForScreen(page, 'Character_Selection');
    // Touches wait for the fade.
    await h.waitGame(page, 1);
    await h.tap(page, 657, 520);
    await h.waitForScreen(page, 'PlayArea_1');

    // The menu book, a dish, the book closed; the dish then goes from its plate to the mouth.
    // The character walks in first.
    await h.waitGame(page, 1.5);
    await h.tap(page, 869, 419);
    await h.waitForEvent(page, (e) => e.ev === 'effect' && e.file === 'Menu openning.ogg');
    await h.tap(page, 650, 584);
    await h.waitForEvent(page, (e) => e.ev === 'effect' && e.file === 'stamp.ogg');
    const closing = await h.eventCount(page);
    await h.tap(page, 903, 394);
    await h.waitForEvent(page, (e) => e.ev === 'effect' && e.file === 'buttons.ogg', null, closing);
    await h.waitGame(page, 0.5);
    await h.drag(page, [150, 92], [510, 292], {hold: true});
    await h.waitForEvent(page, (e) => e.ev === 'effect' && e.file === 'Bite.ogg');
    await page.touchscreen.touchEnd();
  } catch (e) {
    e.message += '\nlast events:\n' + (await h.lastEvents(page));
    throw e;
  }
  assert.deepStrictEqual(problems, []);
});

test('the drawing buffer holds the layout at most at twice its size', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t);
  const cases = [
    {viewport: {width: 1024, height: 768, deviceScaleFactor: 3}, frame: [2048, 1536]},
    {viewport: {width: 1600, height: 1200, deviceScaleFactor: 2}, frame: [2048, 1536]},
    {viewport: {width: 1024, height: 768, deviceScaleFactor: 1}, frame: [1024, 768]},
  ];
  for (const c of cases) {
    const {page, problems} = await h.openGame(browser, site.url, {viewport: c.viewport});
    const view = await page.evaluate(() => window.littleHabits.query('view'));
    assert.deepStrictEqual(view.frame, c.frame, JSON.stringify(c.viewport));
    assert.deepStrictEqual(problems, []);
    await page.close();
  }
});

test('a wide high-density screen shows the design letter-boxed at its own pixels', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t);
  const {page, problems} = await h.openGame(browser, site.url,
    {viewport: {width: 1280, height: 720, deviceScaleFactor: 2}});
  const view = await page.evaluate(() => window.littleHabits.query('view'));
  assert.deepStrictEqual(view.frame, [2560, 1440]);
  assert.deepStrictEqual(view.design, [1024, 768]);
  assert.strictEqual(view.scale, 1.875);
  assert.deepStrictEqual(view.offset, [320, 0]);
  // A touch still lands on the picture under it.
  await h.tap(page, 538, 203);
  await h.waitForScreen(page, 'MainScreen');
  assert.deepStrictEqual(problems, []);
});
