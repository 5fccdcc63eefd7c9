#!/usr/bin/env bash
# The web's re-encoded sounds against the generator's: loudness (RMS, peak) and the level in
# five frequency bands for each file, and the largest differences over all files.
#   bench/web/sound-compare.sh ORIGINALS WEB_SOUNDS   (e.g. build/release/assets build/web/pack/small/assets)
set -euo pipefail
orig=$1 web=$2
level() { sox "$1" -n "${@:2}" stats 2>&1 | awk '/RMS lev dB/ {print $4}'; }
bands=("sinc -250" "sinc 250-1000" "sinc 1000-4000" "sinc 4000-8000" "sinc 8000-16000")
printf '%-34s %8s %8s %8s  %s\n' file kB kB_web 'RMS dB' 'band dB differences (<250, 250-1k, 1k-4k, 4k-8k, 8k-16k Hz)'
worst_rms=0 worst_band=0 total=0 total_web=0
for f in "$orig"/*.ogg; do
  n=$(basename "$f"); w="$web/$n"
  [ -f "$w" ] || continue
  a=$(level "$f"); b=$(level "$w")
  d=$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.2f", b - a}')
  line=""
  for band in "${bands[@]}"; do
    # shellcheck disable=SC2086
    x=$(level "$f" $band); y=$(level "$w" $band)
    # Bands far below the file's level (silent in both) are not compared.
    e=$(awk -v a="$a" -v x="$x" -v y="$y" 'BEGIN {if (x == "-inf" || x < a - 40) print "-"; else printf "%.2f", y - x}')
    line+=" $e"
    if [ "$e" != "-" ]; then worst_band=$(awk -v w="$worst_band" -v e="$e" 'BEGIN {e = e < 0 ? -e : e; print (e > w ? e : w)}'); fi
  done
  worst_rms=$(awk -v w="$worst_rms" -v e="$d" 'BEGIN {e = e < 0 ? -e : e; print (e > w ? e : w)}')
  s1=$(stat -c %s "$f"); s2=$(stat -c %s "$w"); total=$((total + s1)); total_web=$((total_web + s2))
  printf '%-34s %8.1f %8.1f %8s %s\n' "$n" "$(echo "$s1/1000" | bc -l)" "$(echo "$s2/1000" | bc -l)" "$d" "$line"
done
echo "all: $total bytes, web $total_web bytes; largest RMS difference $worst_rms dB, largest band difference $worst_band dB"
