// How the page reaches a browser: the deploy folder holds only the site, the page plays
// under its content security policy, installers find their icons, and a host or a
// config.json that misbehaves costs a log line, not the game.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

const csp = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";

async function toMainScreen(page) {
  await h.tap(page, 538, 203);
  await h.waitForScreen(page, 'MainScreen');
}

test('the deploy folder holds the site and nothing of the build', () => {
  const files = fs.readdirSync(h.site, {recursive: true});
  const stray = files.filter((f) => !/^[\w.-]+\.(html|js|css|json|webmanifest|png|wasm|data|gz|br)$/
    .test(f) || /CMake|ninja|compile_commands|\.a$/.test(f));
  assert.deepStrictEqual(stray, []);
  for (const f of ['index.html', 'page.js', 'sw.js', 'littlehabits.wasm', 'manifest.webmanifest'])
    assert.ok(files.includes(f), f + ' is missing');
});

test('the page plays under a strict content security policy, with its icons and no menu on a long press', async (t) => {
  const {site, browser} = await h.siteAndBrowser(t, {headers: {'Content-Security-Policy': csp}});
  const {page, problems} = await h.openGame(browser, site.url, {before: () => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation',
      (e) => window.violations.push(e.violatedDirective + ' ' + e.blockedURI));
  }});
  await toMainScreen(page);
  await h.waitForEvent(page, (e) => e.ev === 'music');
  assert.deepStrictEqual(await page.evaluate(() => window.violations), []);

  const menu = await page.evaluate(() => {
    const e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
    document.getElementById('canvas').dispatchEvent(e);
    return e.defaultPrevented;
  });
  assert.strictEqual(menu, true, 'the context menu is not prevented');

  // The manifest's icons are there at the sizes it declares.
  const icons = await page.evaluate(async () => {
    const m = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    return Promise.all(m.icons.map(async (i) => {
      const img = new Image();
      img.src = i.src;
      await img.decode();
      return [i.sizes, `${img.naturalWidth}x${img.naturalHeight}`, i.type];
    }));
  });
  assert.deepStrictEqual(icons, [['192x192', '192x192', 'image/png'], ['512x512', '512x512', 'image/png']]);
  assert.deepStrictEqual(problems, []);
});

test('a host whose getter throws and an endpoint too long to use cost a log line each', async (t) => {
  const long = 'http://127.0.0.1:9/' + 'a'.repeat(3000);
  const {site, browser} = await h.siteAndBrowser(t, {config: {analytics: {endpoint: long}}});
  const warnings = [];
  const host = () => {
    window.littleHabitsHost = new Proxy({}, {
      get: () => { throw new Error('the host is broken'); },
    });
  };
  const page = await browser.newPage();
  page.on('console', (m) => warnings.push(m.text()));
  const {problems} = await h.openGame(browser, site.url, {before: host, page});
  await toMainScreen(page);
  // The back key on the main screen asks the host to leave: its getter throws.
  await h.waitGame(page, 1);
  await page.keyboard.press('Escape');
  await h.waitGame(page, 0.5);
  assert.ok(warnings.some((w) => /^host: .*failed: Error: the host is broken/.test(w)),
    warnings.join('\n'));
  assert.ok(warnings.some((w) => w.startsWith(
    'config.json: HABITS_ANALYTICS_ENDPOINT is 3019 bytes, longer than 2047; it is not used')),
    warnings.join('\n'));
  // Analytics stay off: the hit is only logged, and nothing was sent.
  await h.waitForEvent(page, (e) => e.ev === 'log' && e.text.startsWith('Analytics (not sent)'));
  assert.deepStrictEqual(problems, []);
  assert.strictEqual(await page.evaluate(() => window.littleHabits.query('screen')), 'MainScreen');
});
