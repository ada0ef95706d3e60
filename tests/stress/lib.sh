# Shared by the stress scripts (sourced). The program runs in a private tmux
# pane under a small wrapper, with no shell behind it: input meant for the
# program can never reach a shell. The wrapper records the terminal's modes
# before and after and the exit status; st_leave checks that the program
# left the terminal as it found it.
#
# STRESS=long runs the long form (10 MB of random input, more rounds).
# Each stage prints how long it took.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../tmux_lib.sh"
ulimit -c 0

st_long() { [ "${STRESS:-}" = long ]; }
st_pid=""

# st_prepare NAME: the private tmux server and the scratch folder $work
# (once; st_start calls it too).
st_prepare() {
    [ -n "${work:-}" ] || tmux_setup "stress_$1" st
}

# st_start NAME PROGRAM [VAR=VALUE...]: the program in an 80x25 pane, in
# $st_dir (default $work).
st_start() {
    local name=$1 program=$2
    shift 2
    st_prepare "$name"
    st_prefix="$work/p"
    rm -f "$st_prefix".*
    cat >"$work/run.sh" <<'WRAP'
#!/bin/sh
# run.sh PREFIX PROGRAM: waits for PREFIX.go, then runs the program and keeps
# its pane open without reading the terminal.
prefix=$1
shift
stty -g >"$prefix.before"
touch "$prefix.ready"
while [ ! -e "$prefix.go" ]; do sleep 0.02; done
sh -c 'echo $$ >"$0.pid.new" && mv "$0.pid.new" "$0.pid" && exec "$@"' "$prefix" "$@"
status=$?
stty -g >"$prefix.after"
stty -a >"$prefix.modes"
echo "$status" >"$prefix.status"
exec sleep 100000
WRAP
    chmod +x "$work/run.sh"
    local env_line="PATH='$PATH' HOME='$work' TERM=xterm-256color"
    local name_value
    for name_value in "$@"; do env_line+=" '$name_value'"; done
    for name_value in ASAN_OPTIONS UBSAN_OPTIONS; do
        [ -n "${!name_value:-}" ] && env_line+=" $name_value='${!name_value}'"
    done
    t new-session -d -s st -x 80 -y 25 -c "${st_dir:-$work}" "env -i $env_line $work/run.sh $st_prefix $program" ||
        fail "tmux did not start"
    t set-option -g status off >/dev/null
    t resize-window -t st -x 80 -y 25 >/dev/null 2>&1
    local i
    for ((i = 0; i < 200; i++)); do [ -e "$st_prefix.ready" ] && break; sleep 0.05; done
    st_flags_before=$(st_flags)
    touch "$st_prefix.go"
    for ((i = 0; i < 200; i++)); do [ -s "$st_prefix.pid" ] && break; sleep 0.05; done
    st_pid=$(cat "$st_prefix.pid" 2>/dev/null) || fail "the program was not started"
}

st_flags() {
    t display -p -t st 'alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_cursor_flag}#{keypad_flag} mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_all_flag}#{mouse_sgr_flag} insert=#{insert_flag}'
}

st_running() { [ ! -e "$st_prefix.status" ] && kill -0 "$st_pid" 2>/dev/null; }

press() { t send-keys -t st "$@"; }
# st_wait_re REGEX [SECONDS]: until the pane matches the extended regex.
st_wait_re() {
    local i limit=$((${2:-20} * 20))
    for ((i = 0; i < limit; i++)); do
        pane | grep -qE -- "$1" && return 0
        sleep 0.05
    done
    return 1
}
expect() { wait_for "$1" "${2:-20}" || fail "no \"$1\" on the pane"; }

# st_idle: the program no longer uses the processor (it has taken all its
# input and waits); fails when it keeps busy for a minute.
st_idle() {
    local hz ticks before after i
    hz=$(getconf CLK_TCK)
    for ((i = 0; i < 120; i++)); do
        st_running || return 0
        before=$(awk '{print $14 + $15}' "/proc/$st_pid/stat" 2>/dev/null) || return 0
        sleep 0.5
        after=$(awk '{print $14 + $15}' "/proc/$st_pid/stat" 2>/dev/null) || return 0
        ticks=$((after - before))
        [ $((ticks * 100)) -le $((hz * 5)) ] && return 0  # under 10% of a core
    done
    fail "the program kept busy for a minute after its input"
}

# st_redraws: a resize is answered with a new screen, so the program's loop
# is alive; the pane ends at 80x25.
st_redraws() {
    local before
    before=$(pane)
    t resize-window -t st -x 100 -y 32
    local i
    for ((i = 0; i < 200; i++)); do
        [ "$(pane)" != "$before" ] && break
        sleep 0.05
    done
    [ "$(pane)" != "$before" ] || fail "no new screen after a resize"
    t resize-window -t st -x 80 -y 25
}

# st_resizes COUNT SECONDS: that many resizes to random sizes, spread over
# the time.
st_resizes() {
    local count=$1 seconds=$2 i start now due
    start=${EPOCHREALTIME/./}
    for ((i = 0; i < count; i++)); do
        t resize-window -t st -x $((30 + RANDOM % 140)) -y $((8 + RANDOM % 50))
        due=$((start + (i + 1) * seconds * 1000000 / count))
        now=${EPOCHREALTIME/./}
        if [ "$now" -lt "$due" ]; then
            printf -v pause '%d.%06d' $(((due - now) / 1000000)) $(((due - now) % 1000000))
            sleep "$pause"
        fi
    done
    echo "   $count resizes in $(((${EPOCHREALTIME/./} - start) / 1000)) ms"
    st_running || fail "the program ended during the resizes"
    t resize-window -t st -x 80 -y 25
}

# st_stops ROUNDS: SIGSTOP and SIGCONT at random moments, keys sent while
# stopped now and then.
st_pause() {
    st_running || return 0
    kill -STOP "$st_pid"
    sleep "0.$((RANDOM % 300 + 10))"
    kill -CONT "$st_pid"
}

# st_random_input NAME PROGRAM BYTES: random bytes without the terminal's
# own signal and flow-control characters (^C ^Z ^\ ^S ^Q, and ^O ^V),
# pasted in pieces. Where they lead the program out by its own way, it must
# have left with status 0 and the terminal restored; it starts again for the
# rest of the bytes.
st_random_input() {
    local name=$1 program=$2 bytes=$3 piece=65536 f exits=0
    head -c $((bytes * 2)) /dev/urandom | tr -d '\003\032\034\023\021\017\026' | head -c "$bytes" >"$work/input"
    local input="$work/pieces"
    mkdir -p "$input"
    split -b $piece -a 4 "$work/input" "$input/in."
    for f in "$input"/in.*; do
        if ! st_running; then
            st_check 0
            exits=$((exits + 1))
            t kill-server
            st_start "$name" "$program"
            sleep 0.3
        fi
        t load-buffer -b noise "$f"
        t paste-buffer -d -b noise -t st
        # Keep tmux's queue short: wait while the program takes it.
        st_idle
    done
    rm -rf "$input"
    echo "   $((bytes / 1024)) KB of input; the program left by its own way $exits times"
}

# st_random_input_stage NAME PROGRAM: the random-input stage both programs
# go through: 1 MB (10 MB with STRESS=long), then it must still redraw.
st_random_input_stage() {
    st_stage "random input"
    st_start "$1" "$2"
    st_random_input "$1" "$2" $(( $(st_long && echo 10 || echo 1) * 1024 * 1024 ))
    st_idle
    if st_running; then st_redraws; fi
    st_end
    t kill-server
}

# st_end: ends a program that still runs with SIGTERM (status 143), or
# checks the way out it took itself (status 0); st_leave: the program is
# leaving by its own way out (status 0). Either way the terminal must be as
# it was before.
st_end() {
    if st_running; then
        kill -TERM "$st_pid"
        st_check 143
    else
        st_check 0
    fi
}
st_leave() { st_check 0; }

st_check() {
    local want=$1 i
    for ((i = 0; i < 400; i++)); do [ -s "$st_prefix.status" ] && break; sleep 0.05; done
    [ -s "$st_prefix.status" ] || fail "the program did not end"
    local status
    status=$(cat "$st_prefix.status")
    [ "$status" = "$want" ] || fail "exit status $status, wanted $want"
    cmp -s "$st_prefix.before" "$st_prefix.after" || { cat "$st_prefix.modes"; fail "the terminal modes changed"; }
    local flags
    flags=$(st_flags)
    [ "$flags" = "$st_flags_before" ] || fail "pane flags '$flags', before the program '$st_flags_before'"
    st_pid=""
}

st_stage() {
    [ -n "${st_stage_start:-}" ] && echo "   ($((SECONDS - st_stage_start)) s)"
    st_stage_start=$SECONDS
    [ $# -gt 0 ] && echo "== $*"
    return 0
}
