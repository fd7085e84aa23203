#!/usr/bin/env bash
# The main job: installs, builds the programs and presets, then starts DOSBox
# with VORTEL already resident at a DOS prompt.  C: is build/dosbox/c, or
# the folder DIR when one is named; it gets VORTEL, KESTLAN, the preset
# cursors and the sample KESTLAN inputs, and keeps everything else that is
# in it from one start to the next.  Without a display (no DISPLAY, or
# --headless) it runs the same session on a virtual display and saves a
# screenshot instead (DOSBOX_WINDOW_WAIT: how many seconds to wait for
# DOSBox's window there, 60 unless set).
#   [JOBS=N] scripts/run.sh [--headless] [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/dosbox.sh

usage() { echo "usage: scripts/run.sh [--headless] [DIR]   (DIR: a folder to use as drive C:)" >&2; exit 2; }

headless=0
drive=""
for arg in "$@"; do
    case "$arg" in
        --headless) headless=1 ;;
        -h|--help) usage ;;
        -*) echo "scripts/run.sh: unknown option $arg" >&2; usage ;;
        *) [ -z "$drive" ] || usage; drive=$arg ;;
    esac
done
if [ -n "$drive" ] && [ ! -d "$drive" ]; then
    echo "scripts/run.sh: $drive is not a folder" >&2
    exit 2
fi

# Only what the session uses is built: the two programs and the presets,
# with JOBS parallel jobs (all cores unless set).
scripts/install-packages.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
cmake --preset dev -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS" --target VORTEL KESTLAN presets
stage=${drive:-$BUILD_DIR/dosbox/c}
captures=$BUILD_DIR/dosbox/captures
conf=$BUILD_DIR/dosbox/dosbox.conf
mkdir -p "$BUILD_DIR/dosbox"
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
