#!/usr/bin/env bash
# screenshot-session.sh CONF CAPTURES OUT [LINE...], on the display that
# xvfb-run gives it (see headless_screenshot in dosbox.sh): DOSBox with CONF,
# the LINEs typed at its prompt with xdotool, then DOSBox's capture key
# (Ctrl-F5) and the PNG it writes into CAPTURES copied to OUT.
set -euo pipefail
conf=$1 captures=$2 out=$3
shift 3
before=$(ls "$captures" 2>/dev/null | wc -l)
log=$(mktemp)

# A loaded machine can take a long while to bring DOSBox's window up: it is
# waited for up to DOSBOX_WINDOW_WAIT seconds (60 unless set), and DOSBox's
# own last lines are shown if it never comes.
window_wait=${DOSBOX_WINDOW_WAIT:-60}
SDL_AUDIODRIVER=dummy timeout $((window_wait + 60)) dosbox -conf "$conf" -noconsole >"$log" 2>&1 &
dosbox=$!
trap 'kill "$dosbox" 2>/dev/null || true; wait "$dosbox" 2>/dev/null || true; rm -f "$log"' EXIT

dosbox_said() {
    echo "$1" >&2
    if [ -s "$log" ]; then
        echo "DOSBox's last lines:" >&2
        tail -n 20 "$log" | sed 's/^/    /' >&2
    fi
}

win=""
for _ in $(seq $((window_wait * 10))); do
    win=$(xdotool search --name DOSBox 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    if ! kill -0 "$dosbox" 2>/dev/null; then
        dosbox_said "DOSBox ended before it opened a window on the virtual display"
        exit 1
    fi
    sleep 0.1
done
if [ -z "$win" ]; then
    dosbox_said "DOSBox did not open a window on the virtual display within ${window_wait} s"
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
for _ in $(seq 200); do
    [ "$(ls "$captures" | wc -l)" -gt "$before" ] && break
    sleep 0.1
done
sleep 0.5                                # let DOSBox finish writing it
png=$(ls -t "$captures"/*.png 2>/dev/null | head -1 || true)
if [ -z "$png" ] || [ "$(ls "$captures" | wc -l)" -le "$before" ]; then
    dosbox_said "DOSBox wrote no screenshot into $captures"
    exit 1
fi
cp "$png" "$out"
