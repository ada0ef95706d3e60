# Shared by the signal scripts (sourced). A private tmux server with one
# 80x25 pane running an interactive bash; the program is started there under
# a small wrapper that records its pid, then its exit status and the
# terminal's modes as it left them (before the pane's bash could restore
# anything). Each round sends one signal at a random point of the session
# and checks the pane: program gone, modes as before, normal screen, cursor
# shown, no keypad or mouse modes left on, and the shell answering.
#
# A script defines sig_steps (names of step functions, in session order) and
# sig_launch (starts the program in the pane), starts the pane with
# sig_start_pane, may add the two fixed rounds of the terminal backend
# (sig_startup_round, sig_second_signal_round), then calls sig_main.
# SIGNAL_SEED replays a run's choices; SIGNAL_ROUNDS sets the rounds per
# signal (default 3); SIGNAL_TIMEOUT the seconds any wait may take (30);
# SIGNAL_TRACE=1 prints how long each step took.
set -u
ulimit -c 0  # SIGQUIT's default action would leave a core file

sig_name=${sig_name:-program}
sig_timeout=${SIGNAL_TIMEOUT:-30}  # seconds for anything to appear; generous for loaded machines
sig_rounds=${SIGNAL_ROUNDS:-3}
sig_max_delay_ms=${sig_max_delay_ms:-600}
sig_work=$(mktemp -d "${TMPDIR:-/tmp}/signals-$sig_name.XXXXXX")
sig_socket="signals_${sig_name}_$$"
if [ -z "${SIGNAL_SEED:-}" ]; then SIGNAL_SEED=$(od -An -N2 -tu2 /dev/urandom | tr -d ' '); fi
RANDOM=$SIGNAL_SEED
echo "SIGNAL_SEED=$SIGNAL_SEED (set it to replay these choices)"
sig_round=0
sig_k=0
sig_step=0
sig_pid=""
# What the pane must no longer show once the program has gone (extended
# regex): the box and shade characters every screen uses, and the script's own.
sig_program_text="─|│|═|║|░|▒|▓|█${sig_program_text:+|$sig_program_text}"
sig_pane_dir=${sig_pane_dir:-}
sig_last_step_ends=${sig_last_step_ends:-0}  # 1: the script's last step ends the program
unset TMUX

t() { tmux -L "$sig_socket" -f /dev/null "$@"; }

sig_cleanup_hooks=()
sig_cleanup() {
    local hook
    [ -n "$sig_pid" ] && kill -KILL "$sig_pid" 2>/dev/null
    for hook in "${sig_cleanup_hooks[@]}"; do "$hook"; done
    t kill-server >/dev/null 2>&1
    rm -rf "$sig_work"
}
trap sig_cleanup EXIT

sig_fail() {
    echo "FAIL (round $sig_round, SIGNAL_SEED=$SIGNAL_SEED): $*"
    echo "---- pane ----"
    t capture-pane -p -t sig 2>/dev/null
    echo "--------------"
    exit 1
}

sig_screen() { t capture-pane -p -t sig 2>/dev/null; }

# sig_wait_grep GREP_MODE PATTERN [SECONDS]: polls the pane until grep finds it.
sig_wait_grep() {
    local mode=$1 pattern=$2 limit=${3:-$sig_timeout}
    local end=$((SECONDS + limit))
    until sig_screen | grep -q "$mode" -- "$pattern"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.05
    done
}
# sig_wait_for TEXT [SECONDS]: a fixed string; sig_wait_re REGEX [SECONDS]: an extended regex.
sig_wait_for() { sig_wait_grep -F "$@"; }
sig_wait_re() { sig_wait_grep -E "$@"; }

# Steps call these. While the point of a signal is being reached in the middle
# of a step, sig_nowait=1 lets a step send its keys and return at once.
sig_nowait=0
press() { t send-keys -t sig "$@"; }
expect() {
    [ "$sig_nowait" = 1 ] && return 0
    sig_wait_for "$1" || sig_fail "step $sig_step: no \"$1\" on the pane"
}
expect_re() {
    [ "$sig_nowait" = 1 ] && return 0
    sig_wait_re "$1" || sig_fail "step $sig_step: nothing matching /$1/ on the pane"
}
expect_gone() {
    [ "$sig_nowait" = 1 ] && return 0
    local end=$((SECONDS + sig_timeout))
    while has "$1"; do
        [ "$SECONDS" -ge "$end" ] && sig_fail "step $sig_step: \"$1\" stays on the pane"
        sleep 0.05
    done
}
has() { sig_screen | grep -qF -- "$1"; }

# The pane's terminal flags that a program must leave as it found them.
sig_flags() {
    t display -p -t sig 'alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_cursor_flag}#{keypad_flag} mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_all_flag}#{mouse_sgr_flag}#{mouse_utf8_flag} insert=#{insert_flag} origin=#{origin_flag} wrap=#{wrap_flag}'
}

sig_start_pane() {
    local extra_env=${1:-} name
    # Sanitizer settings of the run reach the program.
    for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
        [[ -n "${!name:-}" && " $extra_env" != *" $name="* ]] && extra_env+=" $name='${!name}'"
    done
    cat >"$sig_work/run.sh" <<'EOF'
#!/bin/sh
# run.sh FILE-PREFIX PROGRAM ARGS...: the program's pid in PREFIX.pid; once it
# has gone, the terminal's modes in PREFIX.before/.after and its status.
prefix=$1
shift
stty -g >"$prefix.before"
sh -c 'echo $$ >"$0.pid.new" && mv "$0.pid.new" "$0.pid" && exec "$@"' "$prefix" "$@"
status=$?
stty -g >"$prefix.after"
stty -a >"$prefix.modes"
echo "$status" >"$prefix.status.new" && mv "$prefix.status.new" "$prefix.status"
exit "$status"
EOF
    chmod +x "$sig_work/run.sh"
    t new-session -d -s sig -x 80 -y 25 -c "${sig_pane_dir:-$sig_work}" \
        "env -i PATH='$PATH' HOME='$sig_work' HISTFILE=/dev/null TERM=xterm-256color PS1='sig\$ ' $extra_env bash --norc --noprofile -i" \
        || sig_fail "tmux did not start"
    t set-option -g status off >/dev/null
    t resize-window -t sig -x 80 -y 25 >/dev/null 2>&1
    sig_wait_for 'sig$' || sig_fail "no shell prompt"
    local size
    size=$(t display -p -t sig '#{pane_width}x#{pane_height}')
    [ "$size" = 80x25 ] || sig_fail "the pane is $size, not 80x25"
    press "ulimit -c" Enter
    sig_wait_re '^0$' || sig_fail "core files are not off in the pane"
    press "clear" Enter
    sig_wait_for 'sig$' || sig_fail "no prompt after clear"
    sig_baseline_flags=$(sig_flags)
}

# sig_run_program ARGS...: starts the program under the wrapper (from a
# cleared pane with a marker line) and waits until its pid has exec'ed it.
sig_run_program() {
    local prefix="$sig_work/r$sig_round" binary=$1
    rm -f "$prefix".*
    t resize-window -t sig -x 80 -y 25 >/dev/null 2>&1  # a round may have ended small
    press "clear; echo before-round-$sig_round; $sig_work/run.sh $prefix $*" Enter
    local end=$((SECONDS + sig_timeout))
    until [ -s "$prefix.pid" ]; do
        [ "$SECONDS" -ge "$end" ] && sig_fail "the program was not started"
        sleep 0.01
    done
    sig_pid=$(cat "$prefix.pid")
    local target
    target=$(readlink -f "$binary")
    until [ "$(readlink -f "/proc/$sig_pid/exe" 2>/dev/null)" = "$target" ]; do
        [ "$SECONDS" -ge "$end" ] || [ -e "$prefix.status" ] && sig_fail "pid $sig_pid did not become $binary"
        sleep 0.01
    done
}

sig_number() { kill -l "$1"; }

# sig_check SIGNAL "STATUS...": everything the pane must show once the
# program has gone; its exit status one of those listed.
sig_check() {
    local signal=$1 want=$2 prefix="$sig_work/r$sig_round"
    local end=$((SECONDS + sig_timeout))
    until [ -s "$prefix.status" ]; do
        if [ "$SECONDS" -ge "$end" ]; then
            kill -KILL "$sig_pid" 2>/dev/null
            sig_fail "the program did not end on SIG$signal"
        fi
        sleep 0.02
    done
    kill -0 "$sig_pid" 2>/dev/null && sig_fail "pid $sig_pid is still there after SIG$signal"
    sig_pid=""
    local status
    status=$(cat "$prefix.status")
    [[ " $want " == *" $status "* ]] || sig_fail "SIG$signal: exit status $status, wanted ${want// / or }"
    if ! cmp -s "$prefix.before" "$prefix.after"; then
        echo "terminal modes after SIG$signal:"
        cat "$prefix.modes"
        sig_fail "SIG$signal left the terminal modes changed"
    fi
    for mode in icanon echo isig icrnl; do
        tr ' ;' '\n\n' <"$prefix.modes" | grep -qx -- "$mode" || sig_fail "SIG$signal: the terminal has no $mode"
    done
    sig_wait_re '^sig\$ ?$' || sig_fail "SIG$signal: no prompt after the program"
    local flags
    flags=$(sig_flags)
    [ "$flags" = "$sig_baseline_flags" ] || sig_fail "SIG$signal: pane flags '$flags', before the program '$sig_baseline_flags'"
    local screen
    screen=$(sig_screen)
    grep -qx -- "before-round-$sig_round" <<<"$screen" || sig_fail "SIG$signal: the screen from before the program is not back"
    if grep -qE -- "$sig_program_text" <<<"$screen"; then
        sig_fail "SIG$signal: the program's screen is still shown"
    fi
    [ -n "$(find "$sig_work" -name 'core*' -print -quit)" ] && sig_fail "SIG$signal left a core file"
    # The shell reads and echoes a typed line and answers it in plain colours.
    press "echo ok-\$((40 + $sig_round))" Enter
    sig_wait_re "^ok-$((40 + sig_round))\$" || sig_fail "SIG$signal: the shell did not answer"
    sig_screen | grep -qF -- "echo ok-\$((40 + $sig_round))" || sig_fail "SIG$signal: the typed line was not echoed"
    t capture-pane -p -e -t sig | grep -qx -- "ok-$((40 + sig_round))" || sig_fail "SIG$signal: the answer is not in plain colours"
}

# sig_startup_round SIGNAL BINARY: the signal while the program is taking
# the terminal. strace holds the program's first write (the switch to the
# alternate screen) for two seconds, and the signal is sent meanwhile.
# Skipped where strace is missing or may not trace.
sig_startup_round() {
    local signal=$1 binary=$2
    if ! command -v strace >/dev/null 2>&1 ||
        ! strace -o /dev/null -e trace=write -e inject=write:delay_exit=1:when=1 true >/dev/null 2>&1; then
        echo "startup round skipped: strace cannot trace here"
        return 0
    fi
    sig_round=$((sig_round + 1))
    echo "round $sig_round: SIG$signal while the terminal is being taken"
    local prefix="$sig_work/r$sig_round"
    rm -f "$prefix".*
    press "clear; echo before-round-$sig_round; $sig_work/run.sh $prefix strace -o /dev/null -e trace=write -e inject=write:delay_exit=2000000:when=1 $binary" Enter
    local end=$((SECONDS + sig_timeout)) tracer=""
    until [ -s "$prefix.pid" ] && tracer=$(cat "$prefix.pid") && sig_pid=$(pgrep -P "$tracer" | head -1) && [ -n "$sig_pid" ]; do
        [ "$SECONDS" -ge "$end" ] && sig_fail "the traced program was not started"
        sleep 0.01
    done
    until [ "$(t display -p -t sig '#{alternate_on}')" = 1 ]; do
        [ "$SECONDS" -ge "$end" ] && sig_fail "the traced program did not switch screens"
        sleep 0.01
    done
    kill -"$signal" "$sig_pid" || sig_fail "the traced program was gone before SIG$signal"
    sig_check "$signal" $((128 + $(sig_number "$signal")))
}

# sig_second_signal_round BINARY FIRST-STEP: SIGINT while the SIGTERM handler
# is writing the way back. gdb stops the program there and sends the second
# signal. Where gdb is missing, may not attach or finds no symbols, the
# round is a plain SIGTERM.
sig_second_signal_round() {
    local binary=$1 first_step=$2
    sig_round=$((sig_round + 1))
    echo "round $sig_round: SIGTERM, then SIGINT while its handler writes the way back"
    sig_run_program "$binary"
    sig_step=1
    "$first_step"
    local ns='pc::terminal::(anonymous namespace)'
    gdb -p "$sig_pid" -batch -nx \
        -ex 'handle SIGTERM nostop noprint pass' -ex 'handle SIGINT nostop noprint pass' \
        -ex "break $ns::onEnding" -ex "shell kill -TERM $sig_pid" -ex continue \
        -ex "break $ns::writeAll" -ex continue -ex "shell kill -INT $sig_pid" -ex continue \
        >"$sig_work/gdb.log" 2>&1 </dev/null
    if ! grep -qE "^Breakpoint 2[.0-9]*, .*writeAll" "$sig_work/gdb.log"; then
        echo "  gdb could not stop the program in its handler: a plain SIGTERM instead"
        kill -TERM "$sig_pid" 2>/dev/null
        sig_check TERM 143
        return 0
    fi
    sig_check TERM "130 143"
}

# sig_main: for every signal, SIGNAL_ROUNDS rounds, each at a random point.
# The statuses allowed for a signal come from sig_status_for when the script
# defines it (default: killed by it, 128 + its number); sig_k is the number
# of whole steps done. sig_after_round, when defined, checks more.
sig_main() {
    local signal r steps=${#sig_steps[@]} started=$SECONDS points
    points=$((steps + 1 - sig_last_step_ends))
    for signal in INT TERM HUP QUIT; do
        for ((r = 0; r < sig_rounds; r++)); do
            sig_round=$((sig_round + 1))
            # k whole steps, then maybe the keys of the next one, then a delay.
            # Round r of a signal falls in the r-th part of the session, so
            # each signal meets the start, the middle and the end.
            local k mid delay lo=$((r * points / sig_rounds)) hi=$(((r + 1) * points / sig_rounds)) ending=0
            [ "$hi" -gt "$lo" ] || hi=$((lo + 1))
            k=$((lo + RANDOM % (hi - lo))) mid=$((RANDOM % 2)) delay=$((RANDOM % (sig_max_delay_ms + 1)))
            [ "$k" -ge "$steps" ] && mid=0
            # The last step, when it ends the program, is only ever begun:
            # the signal races the program's own way out.
            if [ "$sig_last_step_ends" = 1 ] && [ "$k" -eq $((steps - 1)) ]; then
                mid=1 ending=1 delay=$((delay % 40))
            fi
            sig_k=$k
            local where="at the start"
            [ "$k" -gt 0 ] && where="after step $k/$steps (${sig_steps[k - 1]})"
            [ "$mid" = 1 ] && where="in step $((k + 1)) (${sig_steps[k]})"
            echo "round $sig_round: SIG$signal $where, +${delay} ms"
            sig_launch
            local i
            for ((i = 0; i < k; i++)); do
                sig_step=$((i + 1))
                local t0=$EPOCHREALTIME
                "${sig_steps[i]}"
                [ -n "${SIGNAL_TRACE:-}" ] && echo "  step $sig_step ${sig_steps[i]}: $(((${EPOCHREALTIME/./} - ${t0/./}) / 1000)) ms"
            done
            if [ "$mid" = 1 ]; then
                sig_step=$((k + 1)) sig_nowait=1
                "${sig_steps[k]}"
                sig_nowait=0
            fi
            sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
            if ! kill -"$signal" "$sig_pid" 2>/dev/null; then
                [ "$ending" = 1 ] || sig_fail "the program was gone before SIG$signal"
                echo "  (the program had ended by itself)"
            fi
            local want=$((128 + $(sig_number "$signal")))
            if declare -F sig_status_for >/dev/null; then want=$(sig_status_for "$signal"); fi
            # Racing the way out, the program may have ended by itself or by
            # the signal, whichever came first.
            [ "$ending" = 1 ] && want="0 $((128 + $(sig_number "$signal")))"
            sig_check "$signal" "$want"
            declare -F sig_after_round >/dev/null && sig_after_round "$signal"
        done
    done
    echo "PASS: $sig_name restored the terminal after $sig_round signals in $((SECONDS - started)) s"
}
