#!/usr/bin/env bash
# Makes the game's sounds with sox: six short effects (button, block pick-up,
# block put-down, refused put-down, reset, level clear) as WAV and a calm looping music track as
# Ogg Vorbis, all mono. Run from anywhere; writes content/audio/ of the repo
# (or the folder given as the first argument). Needs the Debian package sox.
#
#   tools/audio/make_sounds.sh [OUTPUT_DIR]
#
# Pitches are written as %n, semitones from A4 (440 Hz): %3 is C5, %-9 is C4.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/../../content/audio}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

command -v sox >/dev/null || { echo "make_sounds: sox is not installed (apt-get install sox)" >&2; exit 1; }

# Repeatable dither, so a remake gives the same files.
export SOX_OPTS="-R"

fx_rate=44100
music_rate=22050

# note FILE SECONDS PITCH [WAVE]: one plucked tone, quick attack, soft decay.
note() {
    local file=$1 seconds=$2 pitch=$3 wave=${4:-sine}
    sox -q -r "$fx_rate" -c 1 -n -b 16 "$file" synth "$seconds" "$wave" "$pitch" \
        fade q 0.004 "$seconds" "$(awk "BEGIN{print $seconds*0.85}")" gain -1
}

# --- effects -----------------------------------------------------------------

# Button: a short, soft wooden tick with a bright top.
sox -q -r $fx_rate -c 2 -n -b 16 "$work/button.wav" \
    synth 0.07 sine 1500-900 sine 3000-1800 remix 1v0.8,2v0.2 \
    fade q 0.002 0.07 0.055 gain -n -6
cp "$work/button.wav" "$out/button.wav"

# Block pick-up: a quick upward glide, like lifting a glass tile.
sox -q -r $fx_rate -c 2 -n -b 16 "$work/up.wav" \
    synth 0.13 sine %-2-%5 triangle %10-%17 remix 1v0.75,2v0.25 \
    fade q 0.004 0.13 0.09 gain -n -5
cp "$work/up.wav" "$out/block_up.wav"

# Block put-down: a rounder, falling tap that settles.
sox -q -r $fx_rate -c 2 -n -b 16 "$work/down.wav" \
    synth 0.16 sine %3-%-4 sine %15-%8 remix 1v0.8,2v0.2 \
    fade q 0.002 0.16 0.13 gain -n -5
cp "$work/down.wav" "$out/block_down.wav"

# Refused: a block let go where it cannot lie lands back on its last legal
# place with a low, muffled double bump.
sox -q -r $fx_rate -c 1 -n -b 16 "$work/no1.wav" synth 0.07 square %-17 gain -8 lowpass 900 \
    fade q 0.003 0.07 0.05
sox -q "$work/no1.wav" "$work/no1.wav" "$work/refused_dry.wav"
sox -q "$work/refused_dry.wav" "$out/refused.wav" gain -n -7

# Reset: three falling notes swept together (G5, E5, C5).
note "$work/r1.wav" 0.11 %10 triangle
note "$work/r2.wav" 0.11 %7 triangle
note "$work/r3.wav" 0.22 %3 triangle
sox -q "$work/r1.wav" "$work/r2.wav" "$work/r3.wav" "$work/reset_dry.wav"
sox -q "$work/reset_dry.wav" "$out/reset.wav" pad 0 0.15 gain -8 reverb 25 50 40 fade q 0 0.59 0.12 gain -n -4

# Level clear: a rising major arpeggio (C5 E5 G5 C6) ending on a held chord,
# bell-like and a little spacious.
note "$work/c1.wav" 0.12 %3
note "$work/c2.wav" 0.12 %7
note "$work/c3.wav" 0.12 %10
sox -q -r $fx_rate -c 4 -n -b 16 "$work/c4.wav" \
    synth 0.9 sine %15 sine %10 sine %7 sine %27 remix 1v0.4,2v0.25,3v0.25,4v0.1 \
    fade q 0.005 0.9 0.75 gain -1
sox -q "$work/c1.wav" "$work/c2.wav" "$work/c3.wav" "$work/c4.wav" "$work/clear_dry.wav"
sox -q "$work/clear_dry.wav" "$out/clear.wav" pad 0 0.35 gain -8 reverb 40 50 60 fade q 0 1.61 0.3 gain -n -3

# --- music -------------------------------------------------------------------
# A slow, quiet pad: C - Am - F - G, four seconds a chord, twice (32 s), with a
# gentle arpeggio on top. Three cycles are rendered with the reverb and the
# middle one is kept, so the loop's start already carries the tail of its own
# end and the seam is inaudible.

chord() {  # chord FILE ROOT THIRD FIFTH BASS
    local file=$1
    sox -q -r $music_rate -c 4 -n -b 16 "$work/pad.wav" \
        synth 4 sine "$2" sine "$3" sine "$4" triangle "$5" \
        remix 1v0.3,2v0.25,3v0.25,4v0.2 \
        tremolo 0.25 12 fade t 0.8 4 0.8 gain -1
    # A plucked arpeggio over the chord: root, fifth, third, fifth an octave up.
    local parts=()
    local i=0
    for p in "$2" "$4" "$3" "$4"; do
        local up
        up="%$(( ${p#%} + 12 ))"
        sox -q -r $music_rate -c 1 -n -b 16 "$work/arp$i.wav" synth 1 sine "$up" fade q 0.01 1 0.9 gain -1
        parts+=("$work/arp$i.wav")
        i=$((i + 1))
    done
    sox -q "${parts[@]}" "$work/arp.wav"
    sox -q -m -v 0.7 "$work/pad.wav" -v 0.25 "$work/arp.wav" "$file"
}

chord "$work/m1.wav" %-9 %-5 %-2 %-21   # C major
chord "$work/m2.wav" %0 %3 %7 %-24      # A minor
chord "$work/m3.wav" %-4 %0 %3 %-16     # F major
chord "$work/m4.wav" %-2 %2 %5 %-14     # G major
cycle=("$work/m1.wav" "$work/m2.wav" "$work/m3.wav" "$work/m4.wav")
sox -q "${cycle[@]}" "${cycle[@]}" "$work/cycle.wav"
sox -q "$work/cycle.wav" "$work/cycle.wav" "$work/cycle.wav" "$work/three.wav"
sox -q "$work/three.wav" "$work/loop.wav" gain -8 reverb 60 50 80 trim 32 32 lowpass 5000 gain -n -8
sox -q "$work/loop.wav" -C 1 "$out/music.ogg"

for f in button block_up block_down refused reset clear; do
    printf '%-11s %s s\n' "$f" "$(soxi -D "$out/$f.wav")"
done
printf '%-11s %s s\n' music "$(soxi -D "$out/music.ogg")"
