#!/usr/bin/env bash
# Makes the README's pictures from the real programs:
#   docs/prompt.png  DOSBox, headless on a virtual display: the session of
#                    scripts/run.sh after typing DIR /W, VORTEL's cursor at the prompt
#   docs/cursor.gif  pcsim: VORTEL installed with colour 14, "C:\>dir" written
#                    with the cursor back on the d, then one frame a tick
#   docs/idle.gif    pcsim: VORTEL /I:6, a command typed, then the pause after it
#   docs/gallery/NAME.png  curtool preview of each preset (the real VORTEL on
#                    pcsim): every frame at character heights 16 and 8
#   docs/editor.png  pcsim: KESTLAN SPIN.CUR, a new file, after a few keys and
#                    four ticks of the preview
#   docs/demo/page.png  the browser page in headless Chromium as its test
#                    (tests/demo/page_test.mjs) leaves it
# Usage: scripts/pictures.sh [--no-build]   (--no-build: use what is in $BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/dosbox.sh

[ "${1:-}" = "--no-build" ] || scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
work=$BUILD_DIR/pictures
rm -rf "$work"
mkdir -p "$work/sim" docs

stage_drive "$BUILD_DIR" "$work/c"
write_conf "$work/dosbox.conf" "$(realpath "$work/c")" "$(realpath -m "$work/captures")"
headless_screenshot "$work/dosbox.conf" "$work/captures" docs/prompt.png "DIR /W"
echo "docs/prompt.png written"

cp "$BUILD_DIR/dos/VORTEL.COM" "$BUILD_DIR/dos/TYPED.COM" "$work/sim/"
"$BUILD_DIR/pcsim/pcsim" --dir "$work/sim" run "$work/sim/VORTEL.COM" /C:14 -- run "$work/sim/TYPED.COM" 'C:\>dir' 4 \
    --ticks 2 --gif docs/cursor.gif --frames 12 --quiet
chmod 644 docs/cursor.gif
echo "docs/cursor.gif written"

"$BUILD_DIR/tests/pace_gif" "$work/sim" docs/idle.gif
chmod 644 docs/idle.gif
echo "docs/idle.gif written"
mkdir -p docs/gallery
rm -f docs/gallery/*.png
for text in presets/*.cur.txt; do
    name=$(basename "$text" .cur.txt)
    "$BUILD_DIR/tools/curtool/curtool" preview "$text" -o "$work/$name" --zoom 4 >/dev/null
    cp "$work/$name.png" "docs/gallery/$name.png"
    chmod 644 "docs/gallery/$name.png"
done
echo "docs/gallery/*.png written ($(ls docs/gallery/*.png | wc -l) presets)"
# KESTLAN's editor: the built-in frames brought in, frame 2, two pixels set, the preview over "s" four ticks on.
cp "$BUILD_DIR/dos/KESTLAN.COM" "$work/sim/"
keys=()
for k in 3062 5100 5000 5000 5000 4d00 4d00 4d00 3920 4d00 3920 3d00 1f73; do keys+=(--key "$k"); done
"$BUILD_DIR/pcsim/pcsim" --dir "$work/sim" run "$work/sim/KESTLAN.COM" SPIN.CUR "${keys[@]}" --idle-ticks 4 \
    --png docs/editor.png --quiet
chmod 644 docs/editor.png
echo "docs/editor.png written"

VK_DEMO_DIR="$BUILD_DIR/demo" VK_CURTOOL="$BUILD_DIR/tools/curtool/curtool" VK_DEMO_PICTURE="$PWD/docs/demo/page.png" \
    node --test tests/demo/page_test.mjs >/dev/null
chmod 644 docs/demo/page.png
echo "docs/demo/page.png written"
