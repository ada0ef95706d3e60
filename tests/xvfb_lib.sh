# Shared by the scripts that run psgallery's real window: an X server of
# their own. Source it, then `xvfb_setup [VAR...]`: a scratch folder in
# $work and a server in it (xvfb_pid, DISPLAY exported); on exit the
# processes whose pids the named variables hold are ended, then the server,
# and the folder removed. It exits 1 when no server came up. `start_xvfb DIR`
# starts one more server on a display of its own; `find_window NAME` waits
# for a window of that title.
start_xvfb() {
    local dir=$1 display="" _
    # Xvfb picks a free display number itself and writes it to fd 3;
    # -noreset keeps it up between the program's runs.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        display=$(head -1 "$dir/display" 2>/dev/null)
        [ -n "$display" ] && break
        sleep 0.1
    done
    [ -n "$display" ] || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; return 1; }
    export DISPLAY=":$display"
}

xvfb_setup() {
    local name
    work=$(mktemp -d)
    xvfb_pid=""
    xvfb_ended_on_exit=("$@" xvfb_pid)
    for name in "$@"; do printf -v "$name" ''; done
    trap xvfb_cleanup EXIT
    start_xvfb "$work" || exit 1
}

xvfb_cleanup() {
    local name
    for name in "${xvfb_ended_on_exit[@]}"; do
        if [ -n "${!name:-}" ]; then kill "${!name}" 2>/dev/null; fi
    done
    rm -rf "$work"
}

# find_window NAME: waits up to ten seconds for a visible window of that
# exact title and leaves its id in $window; false when none appears.
find_window() {
    local _
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    return 1
}
