// The page's frame time on the busiest screen (the kitchen, character 1, past its opening
// animations) in headless Chromium with SwiftShader: requestAnimationFrame deltas and the
// time the game's frame callback takes (update and WebGL drawing), over SECONDS of play, on
// a 1024 x 768 page at device pixel ratio DPR (default 1), with the drawing buffer's size
// and pixel count beside them.
//   node bench/web/frame-time.js [SECONDS] [DPR]
// Prints one JSON line. scripts/bench-web runs it beside the native figure.
'use strict';

const h = require('../../tests/web/harness');

async function main() {
  const seconds = Number(process.argv[2] || 5);
  const dpr = Number(process.argv[3] || 1);
  const site = await h.serveSite();
  const browser = await h.launch();
  try {
    const {page, problems} = await h.openGame(browser, site.url, {trace: false,
      viewport: {deviceScaleFactor: dpr}, before: () => {
        Object.assign(window.Module, {habitsStart: 'PlayArea_1', habitsCharacter: 1});
      }});
    await h.waitForScreen(page, 'PlayArea_1');
    await h.waitGame(page, 3);
    const result = await page.evaluate(async (s) => {
      const work0 = window.littleHabits.query('work');
      const deltas = [];
      await new Promise((done) => {
        let last = performance.now();
        const end = last + s * 1000;
        const step = (now) => {
          deltas.push(now - last);
          last = now;
          if (now < end) requestAnimationFrame(step); else done();
        };
        requestAnimationFrame(step);
      });
      const work1 = window.littleHabits.query('work');
      const frame = window.littleHabits.query('view').frame;
      deltas.sort((a, b) => a - b);
      const at = (q) => deltas[Math.min(deltas.length - 1, Math.floor(q * deltas.length))];
      const mean = deltas.reduce((a, b) => a + b, 0) / deltas.length;
      return {
        frames: deltas.length, raf_mean_ms: mean, raf_p50_ms: at(0.5), raf_p95_ms: at(0.95),
        raf_max_ms: deltas[deltas.length - 1], fps: 1000 / mean,
        work_mean_ms: (work1.ms - work0.ms) / Math.max(1, work1.frames - work0.frames),
        buffer: frame[0] + 'x' + frame[1], pixels: frame[0] * frame[1],
      };
    }, seconds);
    for (const k of Object.keys(result)) {
      if (typeof result[k] === 'number') result[k] = Math.round(result[k] * 100) / 100;
    }
    console.log(JSON.stringify({screen: 'PlayArea_1', renderer: 'WebGL (SwiftShader)', dpr, ...result,
      problems}));
  } finally {
    await browser.close();
    await site.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
