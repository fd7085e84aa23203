# Shell helpers for DOSBox sessions with the built programs (sourced by
# scripts/run.sh and scripts/pictures.sh).

# stage_drive BUILD_DIR STAGE: fills the folder that DOSBox mounts as C:
# with the programs (always the fresh build), the preset cursors and the
# sample KESTLAN inputs (only where the folder has no file of that name, so
# what a user changed or added there stays).
stage_drive() {
    local build=$1 stage=$2
    mkdir -p "$stage"
    cp "$build/dos/VORTEL.COM" "$build/dos/KESTLAN.COM" "$stage/"
    local f
    for f in "$build"/presets/*.CUR samples/*.KIN; do
        [ -e "$stage/$(basename "$f")" ] || cp "$f" "$stage/"
    done
}

# write_conf CONF STAGE CAPTURES [COMMAND...]: a DOSBox configuration that
# mounts STAGE as C:, installs VORTEL and runs the extra COMMANDs.
write_conf() {
    local conf=$1 stage=$2 captures=$3
    shift 3
    {
        printf '[sdl]\nfullscreen=false\noutput=surface\n'
        printf '[dosbox]\nmachine=svga_s3\ncaptures=%s\n' "$captures"
        printf '[render]\naspect=false\nscaler=none\n'
        printf '[cpu]\ncore=normal\ncycles=auto\n'
        printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[midi]\nmpu401=none\n'
        printf '[sblaster]\nsbtype=none\n[gus]\ngus=false\n'
        printf '[dos]\nkeyboardlayout=none\n'     # DOSBox's own default: umb=true
        printf '[autoexec]\n@echo off\nmount c "%s"\nc:\n' "$stage"
        printf 'cls\nVORTEL\n'
        printf 'echo.\n'
        printf 'echo  VORTEL is resident. Cursor files here: *.CUR (DIR *.CUR lists them).\n'
        printf 'echo  Try: VORTEL SPINNER.CUR   VORTEL HEART.CUR   VORTEL /C:14   VORTEL /OFF\n'
        printf 'echo       VORTEL /ON   VORTEL /U   VORTEL /?   KESTLAN   EXIT (leaves DOSBox)\n'
        printf 'echo.\n'
        local c
        for c in "$@"; do printf '%s\n' "$c"; done
    } > "$conf"
}

# headless_screenshot CONF CAPTURES OUT [XDOTOOL_TYPING...]: runs DOSBox on
# a virtual display (Xvfb), waits for the prompt, types what is given (one
# argument one line, each ended with Enter), presses the capture key
# (Ctrl-F5) and copies the PNG to OUT.  DOSBox and Xvfb are ended by pid.
headless_screenshot() {
    local conf=$1 captures=$2 out=$3
    shift 3
    mkdir -p "$captures"
    local before
    before=$(ls "$captures" 2>/dev/null | wc -l)

    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    local xvfb=$!
    local n=0
    while [ ! -s "$fdfile" ] && [ $n -lt 50 ]; do sleep 0.1; n=$((n + 1)); done
    local display=":$(head -1 "$fdfile")"
    rm -f "$fdfile"

    DISPLAY=$display SDL_AUDIODRIVER=dummy dosbox -conf "$conf" -noconsole >/dev/null 2>&1 &
    local dosbox=$!
    local status=0
    local win=""
    n=0
    while [ -z "$win" ] && [ $n -lt 100 ]; do
        win=$(DISPLAY=$display xdotool search --name DOSBox 2>/dev/null | head -1 || true)
        sleep 0.1; n=$((n + 1))
    done
    if [ -z "$win" ]; then
        echo "DOSBox did not open a window on the virtual display" >&2
        status=1
    else
        sleep 3                                  # KESTLAN twice, VORTEL, the prompt
        DISPLAY=$display xdotool windowfocus "$win" 2>/dev/null || true
        local line
        for line in "$@"; do
            DISPLAY=$display xdotool type --delay 60 "$line"
            DISPLAY=$display xdotool key Return
            sleep 1
        done
        sleep 0.5
        DISPLAY=$display xdotool key ctrl+F5
        n=0
        while [ "$(ls "$captures" | wc -l)" -le "$before" ] && [ $n -lt 50 ]; do sleep 0.1; n=$((n + 1)); done
        sleep 0.5                                # let DOSBox finish writing it
        local png
        png=$(ls -t "$captures"/*.png 2>/dev/null | head -1 || true)
        if [ -n "$png" ] && [ "$(ls "$captures" | wc -l)" -gt "$before" ]; then
            cp "$png" "$out"
        else
            echo "DOSBox wrote no screenshot into $captures" >&2
            status=1
        fi
    fi
    kill "$dosbox" 2>/dev/null || true
    wait "$dosbox" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    return $status
}
