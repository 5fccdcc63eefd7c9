// The page's WebGL picture against the native software renderer's: the same frame of the
// main screen (the same start, seed and number of frames), compared pixel by pixel with
// a tolerance for the two renderers' filtering.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {execFileSync} = require('node:child_process');
const h = require('./harness');

const native = process.env.HABITS_NATIVE_BUILD || path.join(h.root, 'build', 'asan');
const runner = path.join(native, 'desktop', 'runner_sdl');
const frames = 150;

test('the main screen looks as the native renderer draws it', {skip: !fs.existsSync(runner) &&
    'no native runner with screenshots (' + runner + ')'}, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'habits-shot-'));
  const shot = path.join(dir, 'native.png');
  fs.writeFileSync(path.join(dir, 'shot.txt'), `frames ${frames}\nshot ${shot}\n`);
  execFileSync(runner, ['--start', 'MainScreen', '--script', path.join(dir, 'shot.txt'),
    '--events', '/dev/null'], {env: {...process.env, SDL_VIDEODRIVER: 'dummy',
    SDL_AUDIODRIVER: 'dummy', HABITS_ASSET_DIR: path.join(native, 'assets')}});

  const site = await h.serveSite({extra: {'/native.png': shot}});
  const browser = await h.launch();
  t.after(async () => {
    await browser.close();
    await site.close();
    fs.rmSync(dir, {recursive: true, force: true});
  });
  const {page, problems} = await h.openGame(browser, site.url, {before: () => {
    Object.assign(window.Module, {habitsStart: 'MainScreen', habitsManualClock: true});
  }});
  await h.waitForScreen(page, 'MainScreen');
  await page.evaluate((n) => window.Module.ccall('habits_web_advance', null, ['number'], [n]),
    frames);
  const diff = await page.evaluate(async () => {
    const img = new Image();
    img.src = 'native.png';
    await img.decode();
    const gl = document.getElementById('canvas');
    const pixels = (source) => {
      const c = document.createElement('canvas');
      c.width = 1024;
      c.height = 768;
      const ctx = c.getContext('2d');
      ctx.drawImage(source, 0, 0, 1024, 768);
      return ctx.getImageData(0, 0, 1024, 768).data;
    };
    // The canvas keeps no picture after it is shown: drawn again and read in one task.
    window.Module.ccall('habits_web_advance', null, ['number'], [0]);
    const a = pixels(img), b = pixels(gl);
    let sum = 0, far = 0;
    for (let i = 0; i < a.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; ++k) {
        const d = Math.abs(a[i + k] - b[i + k]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 64) far++;
    }
    return {size: [img.width, img.height], mean: sum / (a.length / 4 * 3), far: far / (a.length / 4)};
  });
  t.diagnostic(JSON.stringify(diff));
  assert.deepStrictEqual(diff.size, [1024, 768]);
  // Edges filter differently; the picture itself must be the same.
  assert.ok(diff.mean < 4, `mean difference ${diff.mean.toFixed(2)} per channel`);
  assert.ok(diff.far < 0.02, `${(diff.far * 100).toFixed(2)}% of the pixels differ much`);
  assert.deepStrictEqual(problems, []);
});
