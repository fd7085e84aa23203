#!/usr/bin/env bash
# screenshot-session.sh CONF CAPTURES OUT [LINE...], on the display that
# xvfb-run gives it (see headless_screenshot in dosbox.sh): DOSBox with CONF,
# the LINEs typed at its prompt with xdotool, then DOSBox's capture key
# (Ctrl-F5) and the PNG it writes into CAPTURES copied to OUT.
set -euo pipefail
conf=$1 captures=$2 out=$3
shift 3
before=$(ls "$captures" 2>/dev/null | wc -l)

SDL_AUDIODRIVER=dummy timeout 110 dosbox -conf "$conf" -noconsole >/dev/null 2>&1 &
dosbox=$!
trap 'kill "$dosbox" 2>/dev/null || true; wait "$dosbox" 2>/dev/null || true' EXIT

win=""
for _ in $(seq 100); do
    win=$(xdotool search --name DOSBox 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
done
if [ -z "$win" ]; then
    echo "DOSBox did not open a window on the virtual display" >&2
    exit 1
fi
sleep 3                                  # the autoexec lines, VORTEL, the prompt
xdotool windowfocus "$win" 2>/dev/null || true
for line in "$@"; do
    xdotool type --delay 60 "$line"
    xdotool key Return
    sleep 1
done
sleep 0.5
xdotool key ctrl+F5
for _ in $(seq 50); do
    [ "$(ls "$captures" | wc -l)" -gt "$before" ] && break
    sleep 0.1
done
sleep 0.5                                # let DOSBox finish writing it
png=$(ls -t "$captures"/*.png 2>/dev/null | head -1 || true)
if [ -z "$png" ] || [ "$(ls "$captures" | wc -l)" -le "$before" ]; then
    echo "DOSBox wrote no screenshot into $captures" >&2
    exit 1
fi
cp "$png" "$out"
