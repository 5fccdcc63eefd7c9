// The page's asset groups (web/groups.txt): a screen is built once the groups named for it
// and the earlier ones are there, so each screen of the early groups must find every file
// it opens in them. The native runner plays each such screen with only those groups' files
// (copied beside it, where it looks for them) and must log no missing file.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {execFileSync} = require('node:child_process');
const h = require('./harness');

const native = process.env.HABITS_NATIVE_BUILD || path.join(h.root, 'build', 'asan');
const packed = path.join(h.site, '..', 'pack', 'groups');
const runner = path.join(native, 'runner');

// Each early screen with what a child does there (design points, origin bottom-left).
const cases = [
  {screen: 'SplashActivity', script: 'wait 4\n'},
  // The language popup, a language, the popup closed, the sound switch.
  {screen: 'MainScreen',
    script: 'wait 1.5\ntap 938 596\nwait 1\ntap 440 514\nwait 1.5\ntap 880 611\nwait 1\ntap 943 450\nwait 1\n'},
  // Idle, so the hint hand and the particles come.
  {screen: 'Character_Selection', script: 'wait 8\n'},
];

test('each early screen finds all its files in its own and the earlier groups', {skip:
    !fs.existsSync(runner) && 'no native runner (' + runner + ')'}, () => {
  const groups = JSON.parse(fs.readFileSync(path.join(h.site, 'version.json'), 'utf8')).groups;
  for (const c of cases) {
    const k = groups.findIndex((g) => g.screens.includes(c.screen));
    assert.ok(k >= 0 && k < groups.length - 1, c.screen + ' is not in an early group');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'habits-groups-'));
    try {
      fs.mkdirSync(path.join(dir, 'art'));
      fs.mkdirSync(path.join(dir, 'assets'));
      for (const g of groups.slice(0, k + 1)) {
        const from = path.join(packed, g.name, 'assets');
        for (const f of fs.readdirSync(from)) {
          // Without the size list every picture is looked for when it is placed.
          if (f !== 'picture_sizes.txt') fs.copyFileSync(path.join(from, f), path.join(dir, 'assets', f));
        }
      }
      fs.copyFileSync(runner, path.join(dir, 'runner'));
      fs.chmodSync(path.join(dir, 'runner'), 0o755);
      fs.writeFileSync(path.join(dir, 'script.txt'), c.script);
      const env = {...process.env};
      delete env.HABITS_ASSET_DIR;
      delete env.HABITS_ART_DIR;
      execFileSync(path.join(dir, 'runner'), ['--start', c.screen, '--character', '2',
        '--script', 'script.txt', '--events', 'events.jsonl'], {cwd: dir, env, stdio: 'ignore'});
      const missing = fs.readFileSync(path.join(dir, 'events.jsonl'), 'utf8').split('\n')
        .filter((l) => l.includes('"ev":"log"') && /Missing (picture|sound|particle)/.test(l))
        .map((l) => JSON.parse(l).text.replace(/ \(searched.*/, ''));
      assert.deepStrictEqual(missing, [], c.screen + ' with the groups ' +
        groups.slice(0, k + 1).map((g) => g.name).join(', '));
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
  }
});
