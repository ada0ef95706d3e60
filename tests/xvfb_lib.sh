# Shared by the scripts that run psgallery's real window: an X server of
# their own. Source it, then `start_xvfb DIR`: it starts Xvfb on a free
# display, sets xvfb_pid and exports DISPLAY; false when no server came up.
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
