#!/usr/bin/env bash
# Generates the placeholder sounds listed in a recipe file (assets/sounds.txt).
#
#   gen_sounds.sh SOUNDS_TXT OUTDIR [JOBS]
#
# Lines are "<file name>|<kind>|<argument>[|<words for the voice>]": "say" speaks the words
# (festival's slt HTS voice; espeak-ng only when festival cannot say a line), "fx" and "music"
# synthesise the named effect or loop with sox. Everything is written as Ogg Vorbis, also
# under .m4a names (the mixer recognises the format by content). Each output is checked to
# decode; any failure makes the script exit non-zero after all lines have been tried.
#
# Levels: every sound is normalised by kind to an integrated loudness (EBU R128, LUFS) with a
# true-peak ceiling, by the meter in tools/loudness ($LOUDNESS, else `loudness` on the PATH):
#   say    -18 LUFS   the voices, all at one loudness
#   fx     -21 LUFS   effects, a little under the voices
#   music  -16 LUFS   in the file; the game plays music at volume 0.2 (-14 dB), so it sounds
#                     at about -30 LUFS, 12 LU under the voices
# and every sound peaks at or under -3 dBTP (room for the encoder's overshoot). A peak that
# would pass the ceiling at the target loudness is held down by a look-ahead limiter.
#
# The voice: festival, cmu_us_slt_arctic_hts, paced and pitched for a small child. Speech
# to three-year-olds is slower and higher than between adults, and a word said alone is
# drawn out after a little pause:
#   sentences (three words or more)  VOICE_RATE 0.72 of the voice's own pace: about 3 to 3.5
#                                    syllables a second, where the voice's own 4.3 to 5.0 is
#                                    an adult's conversational pace
#   words (one or two: dish names, letter words, praise, letters)
#                                    WORD_RATE 0.6, then stretched without a change of pitch
#                                    (sox tempo) to at least WORD_LENGTH 0.65 s of speech, and
#                                    WORD_PAUSE 0.3 s of quiet before it
#   pitch                            VOICE_PITCH +50 cents (half a semitone) through sox pitch,
#                                    which keeps the pace: a little brighter; each further lift
#                                    costs the recogniser lines (+100: 7 fewer of 83 told apart,
#                                    +150: 13 fewer). Festival's HTS voice takes no setting for
#                                    its intonation range (its -fm and -jf are ignored).
# How well the lines can still be told apart is checked by tools/assetgen/voice_check.sh (a
# closed set: which line was said) beside the open-vocabulary word error rate of
# tools/assetgen/voice_wer.sh, which punishes slow speech (its language model expects adult
# read speech); espeak-ng as before read 147 %.
#
# With $SOUND_CACHE set, each sound is kept there under a hash of its line and this script,
# and taken from there while neither changes. sox runs repeatable (-R): the same recipes give
# the same files.
set -euo pipefail
export SOX_OPTS="-R"
VOICE_RATE=${VOICE_RATE:-0.72}
WORD_RATE=${WORD_RATE:-0.6}
WORD_LENGTH=${WORD_LENGTH:-0.65}
WORD_PAUSE=${WORD_PAUSE:-0.3}
VOICE_PITCH=${VOICE_PITCH:-50} # cents, through sox pitch (the pace stays)

if [ "${1:-}" = "--one" ]; then
    outdir=$2
    line=$3
    IFS='|' read -r name kind arg words <<<"$line"
    out="$outdir/$name"
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    # sox -V1 writes .ogg by extension; .m4a names get Vorbis content through an explicit type.
    enc=(-t ogg -C 5)
    meter=${LOUDNESS:-loudness}

    finish() { # finish WAV TARGET_LUFS : normalise, limit and encode into $out
        local r
        sox -V1 "$1" -t f32 -r 44100 -c 1 "$tmp/in.f32"
        r=$("$meter" 44100 "$2" -3 <"$tmp/in.f32" 2>&1 >"$tmp/out.f32") || {
            echo "gen_sounds: $name: the loudness meter failed: $r" >&2
            exit 1
        }
        sox -V1 -t f32 -r 44100 -c 1 "$tmp/out.f32" "${enc[@]}" "$out"
    }
    cached=""
    if [ -n "${SOUND_CACHE:-}" ]; then
        key=$( (cat "$0"; printf '%s|%s|%s|%s|%s|%s|%s' "$VOICE_RATE" "$WORD_RATE" "$WORD_LENGTH" \
            "$WORD_PAUSE" "$VOICE_PITCH" "$line") | sha1sum | cut -c1-40)
        cached="$SOUND_CACHE/$key.ogg"
        if [ -s "$cached" ]; then
            cp "$cached" "$out"
            exit 0
        fi
    fi

    tone() { # tone FILE DURATION SYNTH-ARGS... : one synthesised piece
        local f=$1 d=$2
        shift 2
        sox -V1 -R -n -r 44100 -c 1 "$f" synth "$d" "$@"
    }
    notes() { # notes FILE BEAT NOTE... : a plucked melody, "-" is a rest
        local f=$1 beat=$2 i=0 parts=()
        shift 2
        for n in "$@"; do
            local p="$tmp/n$i.wav"
            if [ "$n" = "-" ]; then
                sox -V1 -R -n -r 44100 -c 1 "$p" trim 0 "$beat"
            else
                sox -V1 -R -n -r 44100 -c 1 "$p" synth "$beat" pluck "$n" fade 0.005 "$beat" 0.08
            fi
            parts+=("$p")
            i=$((i + 1))
        done
        sox -V1 "${parts[@]}" "$f"
    }

    case "$kind" in
    say)
        said=${words:-$arg}
        printf '%s\n' "$said" >"$tmp/words.txt"
        # A line of one or two words is a word said alone.
        nwords=$(printf '%s' "$arg" | tr -s ' -' '\n\n' | grep -c .)
        rate=$VOICE_RATE lead=0.05
        if [ "$nwords" -le 2 ]; then rate=$WORD_RATE lead=$WORD_PAUSE; fi
        if ! text2wave -eval "(voice_cmu_us_slt_arctic_hts)" \
            -eval "(set! hts_engine_params (append hts_engine_params '((\"-r\" $rate))))" \
            -o "$tmp/v.wav" "$tmp/words.txt" >"$tmp/festival.log" 2>&1 ||
            ! sox --i -D "$tmp/v.wav" >/dev/null 2>&1; then
            echo "gen_sounds: $name: festival's slt voice cannot say it; espeak-ng instead" >&2
            espeak-ng -v en-us+f4 -p 68 -s 110 -w "$tmp/v.wav" "$said"
        fi
        # The speech alone, its quiet ends cut, then the pitch raised at the same pace.
        sox -V1 "$tmp/v.wav" -r 44100 -c 1 "$tmp/s.wav" silence 1 0.02 0.5% reverse \
            silence 1 0.02 0.5% reverse pitch "$VOICE_PITCH"
        if [ "$nwords" -le 2 ]; then
            len=$(sox --i -D "$tmp/s.wav")
            factor=$(awk -v l="$len" -v w="$WORD_LENGTH" \
                'BEGIN { f = l / w; if (f < 0.4) f = 0.4; printf "%.4f", (f < 1 ? f : 1) }')
            if [ "$factor" != "1.0000" ]; then
                sox -V1 "$tmp/s.wav" "$tmp/t.wav" tempo -s "$factor"
                mv "$tmp/t.wav" "$tmp/s.wav"
            fi
        fi
        sox -V1 "$tmp/s.wav" "$tmp/a.wav" pad "$lead" 0.15
        finish "$tmp/a.wav" -18
        ;;
    fx)
        case "$arg" in
        click) tone "$tmp/a.wav" 0.07 sine 1400:600 fade 0.002 0.07 0.05 ;;
        sparkle_small)
            tone "$tmp/1.wav" 0.09 sine 1568 fade 0.003 0.09 0.06
            tone "$tmp/2.wav" 0.09 sine 2093 fade 0.003 0.09 0.06
            tone "$tmp/3.wav" 0.3 sine 2637 fade 0.003 0.3 0.25
            sox -V1 "$tmp/1.wav" "$tmp/2.wav" "$tmp/3.wav" "$tmp/a.wav" ;;
        sparkle_big)
            for i in 0 1 2 3 4 5; do
                f=(1047 1319 1568 2093 2637 3136)
                tone "$tmp/p$i.wav" 0.1 sine "${f[$i]}" fade 0.003 0.1 0.06
            done
            tone "$tmp/tail.wav" 0.8 sine 3136 sine 2637 tremolo 18 60 fade 0.01 0.8 0.7
            sox -V1 "$tmp"/p0.wav "$tmp"/p1.wav "$tmp"/p2.wav "$tmp"/p3.wav "$tmp"/p4.wav \
                "$tmp"/p5.wav "$tmp/tail.wav" "$tmp/a.wav" ;;
        bite) tone "$tmp/a.wav" 0.14 brownnoise highpass 800 fade 0.001 0.14 0.11 tremolo 60 90 ;;
        belch) tone "$tmp/a.wav" 0.8 sawtooth 95:70 tremolo 14 70 lowpass 500 fade 0.04 0.8 0.3 ;;
        fart) tone "$tmp/a.wav" 0.7 square 80:55 tremolo 26 80 lowpass 350 fade 0.02 0.7 0.25 ;;
        flush)
            tone "$tmp/a.wav" 2.2 pinknoise lowpass 1400 tremolo 3 30 fade 0.3 2.2 1.2 ;;
        tap) tone "$tmp/a.wav" 0.3 sine 500:1100 fade 0.005 0.3 0.2 tremolo 40 40 ;;
        mug_filling)
            tone "$tmp/n.wav" 1.3 pinknoise bandpass 1200 600 tremolo 11 60 fade 0.05 1.3 0.2
            tone "$tmp/s.wav" 1.3 sine 300:900 tremolo 11 80 fade 0.05 1.3 0.2 vol 0.3
            sox -V1 -m "$tmp/n.wav" "$tmp/s.wav" "$tmp/a.wav" ;;
        pouring) tone "$tmp/a.wav" 0.9 whitenoise highpass 2500 tremolo 25 50 fade 0.05 0.9 0.3 vol 0.6 ;;
        spit) tone "$tmp/a.wav" 0.35 whitenoise bandpass 2500 1500 fade 0.002 0.35 0.3 ;;
        door) tone "$tmp/a.wav" 0.3 sine 140:50 fade 0.001 0.3 0.25 overdrive 10 ;;
        machine)
            tone "$tmp/h.wav" 3 sawtooth 55 lowpass 300 tremolo 2 40
            tone "$tmp/w.wav" 3 brownnoise lowpass 700 tremolo 1.5 60 vol 0.5
            sox -V1 -m "$tmp/h.wav" "$tmp/w.wav" "$tmp/a.wav" fade 0.2 3 0.4 ;;
        stamp)
            tone "$tmp/t.wav" 0.12 sine 180:60 fade 0.001 0.12 0.1
            tone "$tmp/c.wav" 0.05 whitenoise highpass 3000 fade 0.001 0.05 0.04
            sox -V1 -m "$tmp/t.wav" "$tmp/c.wav" "$tmp/a.wav" ;;
        brush) tone "$tmp/a.wav" 1.6 whitenoise bandpass 3500 2000 tremolo 7 85 fade 0.05 1.6 0.05 vol 0.6 ;;
        running_water)
            tone "$tmp/a.wav" 3 pinknoise bandpass 900 800 tremolo 4 20 fade 0.1 3 0.1 vol 0.7 ;;
        thud)
            # A box landing: a short falling low tone under a puff of low noise.
            tone "$tmp/t.wav" 0.2 sine 120:45 fade 0.002 0.2 0.17
            tone "$tmp/n.wav" 0.07 brownnoise lowpass 500 fade 0.001 0.07 0.06
            sox -V1 -m "$tmp/t.wav" "$tmp/n.wav" "$tmp/a.wav" ;;
        page) tone "$tmp/a.wav" 0.45 pinknoise bandpass 1500 1200 fade 0.05 0.45 0.3 ;;
        *)
            echo "gen_sounds: $name: unknown effect '$arg'" >&2
            exit 1 ;;
        esac
        finish "$tmp/a.wav" -21
        ;;
    music)
        case "$arg" in
        meadow)
            notes "$tmp/m.wav" 0.25 E4 G4 A4 G4 E4 D4 C4 D4 E4 G4 A4 C5 A4 G4 E4 - \
                D4 E4 G4 E4 D4 C4 A3 C4 D4 E4 G4 E4 D4 C4 C4 -
            notes "$tmp/b.wav" 0.5 C3 G3 A2 E3 F2 C3 G2 D3 C3 G3 A2 E3 F2 G2 C3 C3 ;;
        sunny)
            notes "$tmp/m.wav" 0.22 G4 A4 B4 D5 B4 A4 G4 - E4 G4 A4 B4 A4 G4 E4 - \
                D4 E4 G4 A4 G4 E4 D4 - G4 A4 B4 D5 E5 D5 B4 -
            notes "$tmp/b.wav" 0.44 G2 D3 E2 B2 C3 G3 D3 A2 G2 D3 E2 B2 C3 D3 G2 G2 ;;
        *)
            echo "gen_sounds: $name: unknown music '$arg'" >&2
            exit 1 ;;
        esac
        sox -V1 -m -v 0.9 "$tmp/m.wav" -v 0.6 "$tmp/b.wav" -r 44100 "$tmp/a.wav"
        finish "$tmp/a.wav" -16
        ;;
    *)
        echo "gen_sounds: $name: unknown kind '$kind'" >&2
        exit 1 ;;
    esac
    if ! sox --i -D "$out" >/dev/null 2>&1; then
        echo "gen_sounds: $name does not decode" >&2
        exit 1
    fi
    if [ -n "$cached" ]; then
        mkdir -p "$SOUND_CACHE"
        cp "$out" "$cached.$$" && mv "$cached.$$" "$cached"
    fi
    exit 0
fi

if [ $# -lt 2 ]; then
    echo "usage: gen_sounds.sh SOUNDS_TXT OUTDIR [JOBS]" >&2
    exit 2
fi
recipes=$1
outdir=$2
jobs=${3:-$(nproc)}
mkdir -p "$outdir"
grep -v '^\s*#' "$recipes" | grep -v '^\s*$' |
    tr '\n' '\0' | xargs -0 -P "$jobs" -n 1 bash "$0" --one "$outdir"
