#!/usr/bin/env bash
# Runs one script (with its "# options:" lines) through the runner under test, started by
# the given emulator, and through a reference runner, and requires the same exit status and
# byte-identical event streams.
# usage: same_events.sh "EMULATOR [ARGS]" RUNNER REFERENCE_RUNNER SCRIPT
set -euo pipefail
read -r -a emulator <<<"$1"
runner="$2" reference="$3" script="$4"
[ -x "$reference" ] || { echo "no reference runner at $reference"; echo "0 passed, 1 failed"; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
read -r -a opts <<<"$(sed -n 's/^# options://p' "$script" | tr '\n' ' ')"
set +e
"${emulator[@]}" "$runner" "${opts[@]}" --script "$script" --events "$out/test.jsonl" 2>"$out/test.err"
rc_test=$?
"$reference" "${opts[@]}" --script "$script" --events "$out/reference.jsonl" 2>"$out/reference.err"
rc_ref=$?
set -e
name="$(basename "$script")"
if [ "$rc_test" -ne "$rc_ref" ]; then
  echo "$name: exit status $rc_test, the reference's $rc_ref"
  cat "$out/test.err"
  echo "0 passed, 1 failed"; exit 1
fi
if ! cmp -s "$out/test.jsonl" "$out/reference.jsonl"; then
  echo "$name: the event streams differ (first lines that differ, test < > reference):"
  diff "$out/test.jsonl" "$out/reference.jsonl" | head -20
  echo "0 passed, 1 failed"; exit 1
fi
echo "$name: $(wc -l <"$out/test.jsonl") identical events, exit status $rc_test"
echo "1 passed, 0 failed"
