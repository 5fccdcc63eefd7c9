#!/usr/bin/env python3
"""Packs the generated assets for the web page, smaller than the native build's.

   pack.py ASSETS ART WORK SITE GROUPS FILE_PACKAGER OUT.json

ASSETS are the generated assets (/assets in the page), ART the real art that replaces them
name by name (/art).

Pictures go through pngquant (kept only if it meets its quality floor and saves bytes)
and then optipng; sounds are re-encoded by sox at a lower Vorbis quality (see
QUALITY below). Each group of web/groups.txt becomes one file packager package in SITE
(GROUP.data, its index in GROUP.json); OUT.json lists the groups, the screens that need
each, and every package's size and SHA-256, for the page to check what it fetched.
Shrunk files are kept in WORK and made again only when their source is newer.
"""
import concurrent.futures
import fnmatch
import json
import os
import shutil
import subprocess
import sys

# Vorbis quality for the web's sounds: 0 is about 64 kbit/s stereo, 45 mono, against the
# generator's quality 3 (about 100 kbit/s mono); measured against the originals for
# loudness and spectrum (docs/web.md).
QUALITY = '0'
KINDS = ('.png', '.ogg', '.m4a', '.plist', '.txt')


def shrink(src, dst):
    if os.path.exists(dst) and os.path.getmtime(dst) >= os.path.getmtime(src):
        return
    tmp = dst + '.tmp'
    if src.endswith('.png'):
        # Exit code 98/99: too large or below quality; the original is used then.
        q = subprocess.run(['pngquant', '--quality', '65-95', '--speed', '3', '--strip',
                            '--skip-if-larger', '--force', '--output', tmp, src],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if q.returncode != 0:
            shutil.copyfile(src, tmp)
        subprocess.run(['optipng', '-quiet', '-o2', '-strip', 'all', tmp], check=True)
    elif src.endswith('.ogg'):
        subprocess.run(['sox', src, '-C', QUALITY, '-t', 'ogg', tmp], check=True)
        if os.path.getsize(tmp) >= os.path.getsize(src):
            shutil.copyfile(src, tmp)
    else:
        shutil.copyfile(src, tmp)
    os.replace(tmp, dst)


def read_groups(path):
    groups = []
    for line in open(path):
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        head, patterns = line.split(':', 1)
        name, *screens = head.split()
        groups.append({'name': name, 'screens': screens, 'patterns': patterns.split(),
                       'files': []})
    return groups


def main():
    assets, art, work, site, groups_file, packager, out = sys.argv[1:8]
    names = []  # (folder in the page, file name)
    for src, dest in ((assets, 'assets'), (art, 'art')):
        os.makedirs(os.path.join(work, 'small', dest), exist_ok=True)
        names += sorted((dest, n) for n in os.listdir(src)
                        if n.endswith(KINDS) and os.path.isfile(os.path.join(src, n)))
    folders = {'assets': assets, 'art': art}
    small = os.path.join(work, 'small')
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        list(pool.map(lambda d: shrink(os.path.join(folders[d[0]], d[1]),
                                       os.path.join(small, d[0], d[1])), names))

    groups = read_groups(groups_file)
    for d, n in names:
        g = next((g for g in groups if any(fnmatch.fnmatchcase(n, p) for p in g['patterns'])),
                 groups[-1])
        g['files'].append((d, n))
    index = {'groups': []}
    for g in groups:
        folder = os.path.join(work, 'groups', g['name'])
        shutil.rmtree(folder, ignore_errors=True)
        for d in folders:
            os.makedirs(os.path.join(folder, d))
        for d, n in g['files']:
            os.link(os.path.join(small, d, n), os.path.join(folder, d, n))
        data = os.path.join(site, g['name'] + '.data')
        loader = os.path.join(work, g['name'] + '.js')
        # Its advice for a program that loads the package itself is not for this page.
        r = subprocess.run([packager, data + '.tmp', '--preload', folder + '@/',
                            '--separate-metadata', '--js-output=' + loader, '--no-node'],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            sys.exit('pack.py: the file packager failed on ' + g['name'] + ':\n' + r.stderr)
        # Replaced only when changed, so the files after it are not compressed again.
        if not os.path.exists(data) or open(data, 'rb').read() != open(data + '.tmp', 'rb').read():
            os.replace(data + '.tmp', data)
        else:
            os.remove(data + '.tmp')
        meta = json.load(open(loader + '.metadata'))
        files = [[f['filename'], f['start'], f['end']] for f in meta['files']]
        json.dump({'files': files}, open(os.path.join(site, g['name'] + '.json'), 'w'))
        index['groups'].append({'name': g['name'], 'screens': g['screens']})
    json.dump(index, open(out + '.tmp', 'w'), indent=1)
    os.replace(out + '.tmp', out)


if __name__ == '__main__':
    main()
