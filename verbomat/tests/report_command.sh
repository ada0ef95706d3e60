#!/usr/bin/env bash
# The real binary's command line: --report over the sample texts, standard
# input through a pipe, JSON Lines read back by Python, minimums, and the
# exit status of every kind of run, usage errors included.
set -u
program=${1:?usage: report_command.sh path/to/verbomat samples-dir}
samples=${2:?usage: report_command.sh path/to/verbomat samples-dir}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# status EXPECTED ARGS...: runs verbomat, checks its exit status.
status() {
    local expected=$1
    shift
    "$program" "$@" >/dev/null 2>&1 </dev/null
    local got=$?
    [ "$got" -eq "$expected" ] || fail "verbomat $* exited $got, not $expected"
}

cd "$samples" || exit 1
status 0 --report story.txt notice.txt
status 1 --report story.txt short.txt
status 1 --report rejected.txt
status 1 --report story.txt missing.txt
status 0 --report --measure reading-ease --min reading-ease=92 story.txt
status 1 --report --measure reading-ease --min reading-ease=93 story.txt
status 0 --report --min negativity=90 --json --comment story.txt
status 2 --report
status 2 --json story.txt
status 2 --measure negativity story.txt
status 2 --report --measure mood story.txt
status 2 --report --min negativity story.txt
status 2 --report --measure reading-ease --min negativity=10 story.txt
status 2 --report --bogus story.txt
status 2 story.txt notice.txt
status 1 /nonexistent-folder/story.txt

table=$("$program" --report *.txt 2>&1)
[ "$(head -1 <<<"$table")" = "File       Reading Ease            Human Interest         Negativity" ] ||
    fail "table heading: $(head -1 <<<"$table")"
grep -qx 'story.txt   92 Very Easy            17 Mildly Interesting  90 Affirmative' <<<"$table" ||
    fail "story.txt row missing from: $table"
awk 'length($0) > 80 { exit 1 }' <<<"$table" || fail "a table line is wider than 80 columns"

piped=$(cat story.txt | "$program" --report --json --measure human-interest -)
[ "$piped" = "$("$program" --report --json --measure human-interest story.txt | sed 's/"file":"story.txt"/"file":"-"/')" ] ||
    fail "standard input scored differently: $piped"

err=$("$program" --report story.txt missing.txt 2>&1 >/dev/null)
[ "$err" = "verbomat: missing.txt: No such file or directory" ] || fail "stderr for a missing file: $err"

# Special files are refused unopened: a FIFO without a writer must not keep
# the run waiting. A closed standard input is an error, and an endless one
# is read only as far as the sample needs.
scratch=$(mktemp -d)
mkfifo "$scratch/pipe"
err=$(timeout 10 "$program" --report "$scratch/pipe" /dev/zero 2>&1 >/dev/null)
[ "$err" = "verbomat: $scratch/pipe: not a regular file
verbomat: /dev/zero: not a regular file" ] || fail "special files: $err"
rm -r "$scratch"
err=$("$program" --report - 2>&1 >/dev/null <&-)
[ "$err" = "verbomat: -: Bad file descriptor" ] || fail "closed standard input: $err"
row=$(yes "The cat sat." | timeout 10 "$program" --report --measure reading-ease -)
[ "$(tail -1 <<<"$row")" = "-     92 Very Easy" ] || fail "an endless standard input: $row"

if [ -w /dev/full ]; then
    err=$("$program" --report story.txt 2>&1 >/dev/full)
    [ $? -eq 1 ] || fail "a full disk did not fail the run"
    [ "$err" = "verbomat: cannot write the results: No space left on device" ] || fail "full disk: $err"
fi

if command -v python3 >/dev/null; then
    "$program" --report --json --comment *.txt missing.txt 2>/dev/null | python3 -m json.tool --json-lines >/dev/null ||
        fail "the JSON Lines do not parse"
fi

[ "$failures" -eq 0 ] || exit 1
echo "report command line: all checks passed"
