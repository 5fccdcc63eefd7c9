#!/bin/sh
# Writes FILE.gz and FILE.br beside each of the site's text and program files (and packed
# data), for servers that send a file's compressed form to browsers that take it
# (scripts/web --serve does). A form older than its file is written again. zopfli and
# brotli from Debian.
#   precompress.sh SITE
set -eu
cd "$1"
for f in *.html *.js *.css *.json *.webmanifest *.wasm *.data; do
  [ -f "$f" ] || continue
  if [ ! -f "$f.br" ] || [ "$f" -nt "$f.br" ]; then
    rm -f "$f.gz" "$f.br"
    size=$(wc -c <"$f")
    # zopfli and brotli's best level for what is small; their fast levels for the big
    # packed data, whose pictures are compressed already.
    if [ "$size" -gt 2000000 ]; then
      gzip -9 -n -c "$f" >"$f.gz"
      brotli -q 9 -c "$f" >"$f.br"
    else
      zopfli -c "$f" >"$f.gz"
      brotli -q 11 -c "$f" >"$f.br"
    fi
  fi
done
