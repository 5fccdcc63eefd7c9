#!/usr/bin/env bash
# Runs the Java host test: java, classes folder, game library, data folder, variant,
# and optionally the sanitizer runtime to preload.
set -euo pipefail
java="$1" classes="$2" lib="$3" data="$4" variant="$5" preload="${6:-}"
rm -rf "$data"
mkdir -p "$data"
export HABITS_DATA_DIR="$data"
if [ -n "$preload" ]; then
  # The JVM handles SIGSEGV itself and keeps memory the leak checker cannot see through,
  # so only address errors are checked here; leaks are checked by the native driver test.
  export LD_PRELOAD="$preload"
  export ASAN_OPTIONS="detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:abort_on_error=0"
fi
# The game's log (standard error, as logcat would show it) goes to a file that the host
# test reads back, and is shown after the run.
export HABITS_NATIVE_LOG="$data.log"
status=0
"$java" -Xss4m -cp "$classes" "$HABITS_JAVA_MAIN" "$lib" "$data" "$variant" 2>"$HABITS_NATIVE_LOG" ||
  status=$?
cat "$HABITS_NATIVE_LOG" >&2
exit "$status"
