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
# a virtual display (xvfb-run), waits for the prompt, types what is given
# (one argument one line, each ended with Enter), presses the capture key
# (Ctrl-F5) and copies the PNG to OUT.  The whole session is bounded by
# timeout (the wait for DOSBox's window, DOSBOX_WINDOW_WAIT seconds, and two
# minutes for the rest); xvfb-run ends the display with it.
headless_screenshot() {
    mkdir -p "$2"
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
        timeout $((${DOSBOX_WINDOW_WAIT:-60} + 120)) \
        bash "$(dirname "${BASH_SOURCE[0]}")/screenshot-session.sh" "$@"
}
