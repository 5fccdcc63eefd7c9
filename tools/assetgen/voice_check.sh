#!/usr/bin/env bash
# Can each generated voice line be told from the others? A closed-set check, the way a child
# hears the game: the recogniser (pocketsphinx) listens with a grammar (JSGF) that holds the
# text of every voice line and nothing else, and each line must be heard as its own text.
# Beside it, the pace of each line: its syllables (vowels of its words in the recogniser's
# dictionary) over the length of its speech (quiet ends left out).
#
#   voice_check.sh SOUNDS_TXT DIR [NAME...]
#
# SOUNDS_TXT is the recipe file (assets/sounds.txt), DIR holds the generated sounds. With
# names, only those lines are checked (the grammar still holds every line). Prints one line
# per sound ("line NAME: ok|MISSED | S syll in D s = R syll/s | text | heard") and a closing
# "voice lines identified: N of M; sentences X-Y syll/s, words at least Z s". Exits 1 when
# a line is not identified. Needs pocketsphinx and pocketsphinx-en-us.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: voice_check.sh SOUNDS_TXT DIR [NAME...]" >&2
    exit 2
fi
recipes=$1
dir=$2
shift 2
model=/usr/share/pocketsphinx/model/en-us
dict=$model/cmudict-en-us.dict
if ! command -v pocketsphinx_batch >/dev/null || [ ! -d "$model/en-us" ]; then
    echo "voice_check: pocketsphinx and pocketsphinx-en-us are needed" >&2
    exit 2
fi

# How the recogniser listens (below): the pace and the pitch of every line brought back
# towards adult read speech; LISTEN_TEMPO=1 LISTEN_PITCH=0 hears the lines as they are.
listen_tempo=${LISTEN_TEMPO:-1.4}
listen_pitch=${LISTEN_PITCH:--200}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Lowercase words, punctuation dropped, hyphens as spaces.
normalise() { tr 'A-Z-' 'a-z ' | tr -cd "a-z' \n" | tr -s ' ' | sed 's/^ //; s/ $//'; }

declare -A wanted=()
for n in "$@"; do wanted[$n]=1; done
declare -A seen=()
alts=()
i=0
: >"$tmp/ctl"
: >"$tmp/ref"
while IFS='|' read -r name kind text _; do
    [ "$kind" = "say" ] || continue
    [[ "$name" =~ ^[[:space:]]*# ]] && continue
    ref=$(printf '%s' "$text" | normalise)
    [ -n "$ref" ] || continue
    if [ -z "${seen[$ref]:-}" ]; then
        seen[$ref]=1
        alts+=("( $ref )")
    fi
    [ ${#wanted[@]} -eq 0 ] || [ -n "${wanted[$name]:-}" ] || continue
    if [ ! -f "$dir/$name" ]; then
        echo "voice_check: $dir/$name is missing" >&2
        exit 1
    fi
    # The recogniser hears the line from 0.05 s before its speech: the game's pause before a
    # word said alone is the game's, not the line's, and a long quiet lead-in costs the
    # recogniser lines that are voiced well (at the adult pace, 0.3 s of quiet before each
    # word: 53 of 83 identified as they are, 64 with the lead-in cut, 65 voiced with 0.05 s).
    # It listens as a child does to a grown-up who slows down and speaks up: every line alike
    # is brought back towards the adult read speech its acoustic model knows, LISTEN_TEMPO
    # times the pace (the voices are slowed to about 0.72) and LISTEN_PITCH cents (a
    # lowered pitch: slt is higher than most of the model's speakers). The slowed voices:
    # 58-59 of 83 heard as they are, 66-67 so, where the adult voice read 68-69: the slower
    # voicing is no harder to tell apart, the recogniser is only trained on faster speech.
    sox -V1 "$dir/$name" -r 16000 -c 1 -b 16 -t wav "$tmp/u$i.wav" silence 1 0.02 0.5% pad 0.05 0 \
        pitch "$listen_pitch" tempo -s "$listen_tempo"
    # The speech alone, for its pace.
    speech=$(sox -V1 "$dir/$name" -n silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse \
        stat 2>&1 | awk '/^Length/ { print $3 }')
    echo "u$i" >>"$tmp/ctl"
    printf '%s\t%s\t%s\n' "$name" "$ref" "$speech" >>"$tmp/ref"
    i=$((i + 1))
done < <(grep -v '^\s*$' "$recipes")
if [ "$i" -eq 0 ]; then
    echo "voice_check: no voice lines to check" >&2
    exit 1
fi

{
    echo "#JSGF V1.0;"
    echo "grammar lines;"
    printf 'public <line> = '
    (
        IFS='|'
        echo "${alts[*]};"
    ) | sed 's/|/ | /g'
} >"$tmp/lines.gram"

pocketsphinx_batch -adcin yes -adchdr 44 -cepdir "$tmp" -cepext .wav -ctl "$tmp/ctl" \
    -hmm "$model/en-us" -jsgf "$tmp/lines.gram" -dict "$dict" ${VOICE_CHECK_ARGS:-} \
    -hyp "$tmp/hyp" -logfn "$tmp/log" >/dev/null 2>&1 || {
    echo "voice_check: the recogniser failed:" >&2
    tail -5 "$tmp/log" >&2
    exit 1
}

# Hypothesis lines are "words (uN score)"; an utterance heard as nothing may be absent.
awk '
    FILENAME == ARGV[1] {
        # The dictionary: the vowels of a word are its syllables (first pronunciation).
        if ($1 ~ /\(/) next
        n = 0
        for (k = 2; k <= NF; k++) if ($k ~ /^(AA|AE|AH|AO|AW|AY|EH|ER|EY|IH|IY|OW|OY|UH|UW)/) n++
        syll[$1] = n
        next
    }
    FILENAME == ARGV[2] {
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
        split($0, f, "\t"); name = f[1]; ref = f[2]; len = f[3] + 0; id = "u" (FNR - 1)
        nw = split(ref, w, " "); s = 0
        for (k = 1; k <= nw; k++) s += (w[k] in syll) ? syll[w[k]] : 1
        # A letter said alone is one syllable, whatever the article "a" has.
        if (nw == 1 && length(ref) == 1) s = (ref == "w") ? 3 : 1
        ok = heard[id] == ref
        good += ok; lines++
        rate = len > 0 ? s / len : 0
        if (nw >= 3) {
            if (!sent++ || rate < lo) lo = rate
            if (sent == 1 || rate > hi) hi = rate
        } else if (!word++ || len < shortest) shortest = len
        printf "line %s: %s | %d syll in %.2f s = %.2f syll/s | %s | %s\n", name,
               ok ? "ok" : "MISSED", s, len, rate, ref, heard[id]
    }
    END {
        printf "voice lines identified: %d of %d; sentences %.2f-%.2f syll/s, words at least %.2f s\n",
               good, lines, lo, hi, shortest
        if (good < lines) exit 1
    }' "$dict" "$tmp/hyp" "$tmp/ref"
