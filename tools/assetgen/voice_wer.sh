#!/usr/bin/env bash
# How well an offline recogniser understands the generated voice lines: the word error rate
# of each spoken line (single letters aside) against its text, and over all of them.
#
#   voice_wer.sh SOUNDS_TXT DIR [--max PCT] [NAME...]
#
# SOUNDS_TXT is the recipe file (assets/sounds.txt), DIR holds the generated sounds. With
# names, only those lines are checked. Prints one line per sound ("wer NAME: E/W | ref |
# heard") and a closing "voice WER: P % (E errors in W words, N lines)". With --max, exits 1
# when the total is above PCT. Needs pocketsphinx and pocketsphinx-en-us.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: voice_wer.sh SOUNDS_TXT DIR [--max PCT] [NAME...]" >&2
    exit 2
fi
recipes=$1
dir=$2
shift 2
max=""
if [ "${1:-}" = "--max" ]; then
    max=$2
    shift 2
fi
model=/usr/share/pocketsphinx/model/en-us
if ! command -v pocketsphinx_batch >/dev/null || [ ! -d "$model/en-us" ]; then
    echo "voice_wer: pocketsphinx and pocketsphinx-en-us are needed" >&2
    exit 2
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Lowercase words, punctuation dropped, hyphens as spaces.
normalise() { tr 'A-Z-' 'a-z ' | tr -cd "a-z' \n" | tr -s ' ' | sed 's/^ //; s/ $//'; }

declare -A wanted=()
for n in "$@"; do wanted[$n]=1; done
i=0
: >"$tmp/ctl"
: >"$tmp/ref"
while IFS='|' read -r name kind text _; do
    [ "$kind" = "say" ] || continue
    [[ "$name" =~ ^[[:space:]]*# ]] && continue
    [ ${#wanted[@]} -eq 0 ] || [ -n "${wanted[$name]:-}" ] || continue
    ref=$(printf '%s' "$text" | normalise)
    # A single letter's name is not a word the recogniser's language model expects.
    [ ${#ref} -le 1 ] && continue
    if [ ! -f "$dir/$name" ]; then
        echo "voice_wer: $dir/$name is missing" >&2
        exit 1
    fi
    sox -V1 "$dir/$name" -r 16000 -c 1 -b 16 -t wav "$tmp/u$i.wav"
    echo "u$i" >>"$tmp/ctl"
    printf '%s\t%s\n' "$name" "$ref" >>"$tmp/ref"
    i=$((i + 1))
done < <(grep -v '^\s*$' "$recipes")
if [ "$i" -eq 0 ]; then
    echo "voice_wer: no voice lines to check" >&2
    exit 1
fi

pocketsphinx_batch -adcin yes -adchdr 44 -cepdir "$tmp" -cepext .wav -ctl "$tmp/ctl" \
    -hmm "$model/en-us" -lm "$model/en-us.lm.bin" -dict "$model/cmudict-en-us.dict" \
    -hyp "$tmp/hyp" -logfn "$tmp/log" >/dev/null 2>&1 || {
    echo "voice_wer: the recogniser failed:" >&2
    tail -5 "$tmp/log" >&2
    exit 1
}

# Hypothesis lines are "words (uN score)"; an utterance heard as nothing may be absent.
awk -v max="$max" '
    function split_words(s, arr) { return split(s, arr, " ") }
    function distance(a, na, b, nb,    i, j, d, prev, cur, t) {
        for (j = 0; j <= nb; j++) prev[j] = j
        for (i = 1; i <= na; i++) {
            cur[0] = i
            for (j = 1; j <= nb; j++) {
                t = prev[j - 1] + (a[i] != b[j])
                if (prev[j] + 1 < t) t = prev[j] + 1
                if (cur[j - 1] + 1 < t) t = cur[j - 1] + 1
                cur[j] = t
            }
            for (j = 0; j <= nb; j++) prev[j] = cur[j]
        }
        return prev[nb]
    }
    FILENAME == ARGV[1] {
        id = $NF; sub(/^\(/, "", id); sub(/\)$/, "", id)
        if (NF >= 2 && $(NF - 1) ~ /^\(/) { id = $(NF - 1); sub(/^\(/, "", id); n = NF - 2 }
        else { sub(/\)$/, "", $NF); n = NF - 1 }
        words = ""
        for (k = 1; k <= n; k++) if ($k !~ /^<|^\[|^\(/) words = words (words == "" ? "" : " ") tolower($k)
        gsub(/\([0-9]+\)/, "", words)
        heard[id] = words
        next
    }
    {
        split($0, f, "\t"); name = f[1]; ref = f[2]; id = "u" (FNR - 1)
        nr = split_words(ref, r); nh = split_words(heard[id], h)
        e = distance(r, nr, h, nh)
        errors += e; words += nr; lines++
        printf "wer %s: %d/%d | %s | %s\n", name, e, nr, ref, heard[id]
    }
    END {
        pct = words ? 100.0 * errors / words : 0
        printf "voice WER: %.1f %% (%d errors in %d words, %d lines)\n", pct, errors, words, lines
        if (max != "" && pct > max + 0) exit 1
    }' "$tmp/hyp" "$tmp/ref"
