#!/usr/bin/env bash
# The game library exports exactly JNI_OnLoad and the Java_* entry points, nothing else.
set -euo pipefail
lib="$1"
prefix="$2"
expected="JNI_OnLoad
${prefix}_AndroidJNI_AdColonyVideoShown
${prefix}_AndroidJNI_ScaleMyView
${prefix}_AndroidJNI_isAdColonyAdAvailable
${prefix}_EngineRenderer_nativeInit
${prefix}_EngineRenderer_nativeKeyBack
${prefix}_EngineRenderer_nativeOnPause
${prefix}_EngineRenderer_nativeOnResume
${prefix}_EngineRenderer_nativeRender
${prefix}_EngineRenderer_nativeTouchesBegin
${prefix}_EngineRenderer_nativeTouchesCancel
${prefix}_EngineRenderer_nativeTouchesEnd
${prefix}_EngineRenderer_nativeTouchesMove"
actual="$("${NM:-nm}" -D --defined-only "$lib" | awk '{print $3}' | LC_ALL=C sort)"
if [ "$actual" != "$(echo "$expected" | LC_ALL=C sort)" ]; then
  echo "unexpected exports:"; diff <(echo "$expected" | LC_ALL=C sort) <(echo "$actual") || true
  echo "0 passed, 1 failed"; exit 1
fi
echo "1 passed, 0 failed"
