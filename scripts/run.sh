#!/usr/bin/env bash
# The main job: installs and builds (scripts/setup.sh), then starts DOSBox
# with C: holding VORTEL, KESTLAN and two sample cursor files, VORTEL
# already resident, at a DOS prompt.  Without a display (no DISPLAY, or
# --headless) it runs the same session on a virtual display and saves a
# screenshot instead.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/dosbox.sh

headless=0
[ "${1:-}" = "--headless" ] && headless=1

scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
stage=$BUILD_DIR/dosbox/c
captures=$BUILD_DIR/dosbox/captures
conf=$BUILD_DIR/dosbox/dosbox.conf
rm -rf "$stage"
stage_drive "$BUILD_DIR" "$stage"
write_conf "$conf" "$(realpath "$stage")" "$(realpath -m "$captures")"

if [ $headless = 0 ] && [ -n "${DISPLAY:-}" ]; then
    echo "Starting DOSBox: C: is $stage; type EXIT to leave."
    exec dosbox -conf "$conf" -noconsole
fi

shot=$BUILD_DIR/dosbox/prompt.png
if [ $headless = 1 ]; then
    echo "Headless run (--headless): the same DOSBox session on a virtual display (Xvfb)."
else
    echo "No display (DISPLAY is not set): running the same DOSBox session on a virtual display (Xvfb)."
fi
headless_screenshot "$conf" "$captures" "$shot"
echo "Screenshot of the DOS prompt with VORTEL resident: $shot"
echo "With a display, scripts/run.sh opens the DOSBox window itself (C: is $stage)."
