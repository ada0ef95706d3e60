# Shared by the tests that run a real program in a real terminal: a private
# tmux server with one pane, and waits that poll the pane instead of sleeping.
# Source it, then call `tmux_setup SOCKET_PREFIX PANE_NAME`; it skips the test
# (exit 77) where tmux is missing and leaves a scratch folder in $work.

tmux_setup() {
    command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
    unset TMUX
    tmux_socket="$1_$$_$RANDOM"
    tmux_pane=$2
    work=$(mktemp -d)
    trap tmux_cleanup EXIT
}

t() { tmux -L "$tmux_socket" -f /dev/null "$@"; }
tmux_cleanup() { t kill-server >/dev/null 2>&1; rm -rf "$work"; }
pane() { t capture-pane -p -t "$tmux_pane" 2>/dev/null; }

fail() {
    echo "FAIL: $*"
    echo "---- pane ----"
    pane
    exit 1
}

# wait_for TEXT [SECONDS]: until the pane shows the fixed string (10 s at most
# by default); false when it never does.
wait_for() {
    local i limit=$((${2:-10} * 20))
    for ((i = 0; i < limit; i++)); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    return 1
}

# wait_gone TEXT [SECONDS]: until the text is no longer on the pane.
wait_gone() {
    local i limit=$((${2:-10} * 20))
    for ((i = 0; i < limit; i++)); do
        pane | grep -qF -- "$1" || return 0
        sleep 0.05
    done
    return 1
}
