#!/usr/bin/env bash
# Installs the build into a scratch prefix and plays a script with the installed runner,
# from a folder outside the checkout and with no HABITS_* folder set: it must find every
# file under its own prefix and write the same events as the build tree's runner.
# usage: install_test.sh CMAKE BUILD_DIR BUILD_RUNNER SCRIPT
set -euo pipefail
cmake=$1 build=$2 reference=$3 script=$4
fail() { echo "install: $*"; echo "0 passed, 1 failed"; exit 1; }
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix/usr" >"$prefix/install.log" ||
  fail "cmake --install failed: $(tail -5 "$prefix/install.log")"
for f in bin/little-habits-runner share/little-habits/resources.txt \
         share/little-habits/Main_play.png; do
  [ -e "$prefix/usr/$f" ] || fail "$f is not installed"
done
if [ -n "$(find "$prefix/usr/share/little-habits" -name 'CMake*' -o -name '*.stamp')" ]; then
  fail "the build's own files were installed with the assets"
fi

cp "$script" "$prefix/script.txt"
read -r -a opts <<<"$(sed -n 's/^# options://p' "$script" | tr '\n' ' ')"
cd "$prefix"
unset HABITS_ASSET_DIR HABITS_ART_DIR
set +e
usr/bin/little-habits-runner "${opts[@]}" --echo-log --script script.txt \
  --events installed.jsonl 2>installed.err
rc=$?
"$reference" "${opts[@]}" --script script.txt --events reference.jsonl 2>reference.err
rc_ref=$?
set -e
if grep -q "Missing " installed.err; then
  fail "the installed runner misses files: $(grep -m3 'Missing ' installed.err)"
fi
[ "$rc" -eq "$rc_ref" ] || fail "exit status $rc, the build's runner's $rc_ref"
cmp -s installed.jsonl reference.jsonl ||
  fail "the events differ from the build's runner's: $(diff installed.jsonl reference.jsonl | head -5)"
if [ -x usr/bin/little-habits ]; then
  usr/bin/little-habits --help >/dev/null 2>&1 || fail "the installed desktop program does not start"
fi
echo "installed runner: $(wc -l <installed.jsonl) events as the build's, exit status $rc"
echo "1 passed, 0 failed"
