#!/usr/bin/env bash
# verbomat --report over many files: every text file under /usr/share/doc and
# /usr/share/common-licenses, scored by all three measures in one run, beside
# GNU style (Debian package diction) over the same files in the same run.
# Prints files per second of CPU time for each (wall time where GNU time is
# missing), their ratio (goal: verbomat at least 20 times style's
# throughput), and verbomat's peak memory over the first 100 files against
# all of them (goal: flat).
# Then --passages over a 64 MB corpus made of the same texts (sixteen files
# of 4 MB, the texts one after another, over again), beside style over the
# same files: MB per second of CPU, the ratio (goal: at least 10 times
# style's), and verbomat's peak memory (goal: under 8 MB, whatever the size).
#
#   bench/verbomat_bench_files.sh [rounds]    BUILD names the build directory
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
program="$build/verbomat/verbomat"
rounds=${1:-3}
[ -x "$program" ] || { echo "not built: $program"; exit 1; }
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Text files only (what grep does not take for binary), so that style reads
# each of them as the text it is.
find /usr/share/doc /usr/share/common-licenses -type f -print0 2>/dev/null |
    xargs -0 grep -IlZ '' 2>/dev/null >"$work/texts"
tr '\0' '\n' <"$work/texts" | head -100 | tr '\n' '\0' >"$work/first100"

python3 - "$program" "$work/texts" "$work/first100" "$rounds" "$work" <<'PY'
import os, resource, shutil, subprocess, sys, time

program, all_list, first_list, rounds, work = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
def names(path):
    with open(path, 'rb') as f:
        return [n for n in f.read().split(b'\0') if n]
texts, first = names(all_list), names(first_list)
total = sum(os.path.getsize(n) for n in texts)
print(f"{len(texts)} text files, {total / 1e6:.1f} MB")

def run(argv):
    """Seconds of CPU (user and system; wall time where GNU time is missing)
    and the program's peak RSS in kB where GNU time can tell it. CPU time
    holds still on a busy machine; a child's peak seen from here would
    include this interpreter's pages, which the kernel carries over an exec."""
    timer = os.path.exists('/usr/bin/time')
    report = os.path.join(os.environ.get('TMPDIR', '/tmp'), f'verbomat-bench-rss-{os.getpid()}')
    command = ['/usr/bin/time', '-f', '%U %S %M', '-o', report] + argv if timer else argv
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds, peak = time.perf_counter() - start, None
    if timer:
        with open(report) as f:
            user, system, peak = f.read().split()[-3:]
        os.unlink(report)
        seconds, peak = float(user) + float(system), int(peak)
    return seconds, peak

def best(argv, tries=rounds):
    return min(run(argv) for _ in range(tries))

verbomat_all = best([program, '--report', '--json'] + texts, max(rounds, 10))
verbomat_first = best([program, '--report', '--json'] + first, max(rounds, 10))
print(f"verbomat --report, 3 measures: {len(texts) / verbomat_all[0]:,.0f} files/s "
      f"({verbomat_all[0] * 1e3:.0f} ms of CPU, best of {max(rounds, 10)}); "
      f"{verbomat_all[0] / len(texts) * 1e6:.0f} us per file")
if shutil.which('style'):
    # style reads every file whole and reports on them together.
    style_all = best(['style'] + texts)
    print(f"GNU style: {len(texts) / style_all[0]:,.0f} files/s ({style_all[0] * 1e3:.0f} ms of CPU, best of {rounds})")
    print(f"ratio: verbomat {style_all[0] / verbomat_all[0]:.1f}x style's throughput (goal at least 20x)")
else:
    print("GNU style not installed (Debian package diction): no ratio")
if verbomat_all[1] is None:
    print("verbomat peak memory: not measured (GNU time, Debian package time, is not installed)")
else:
    print(f"verbomat peak memory: {verbomat_first[1]:,} kB for 100 files, "
          f"{verbomat_all[1]:,} kB for {len(texts)} files")
    # What grows is the argument list: each name held in argv, in the parsed
    # arguments and in the request, with their vectors; the evaluations keep
    # nothing from one file to the next.
    extra = max(len(texts) - len(first), 1)
    print(f"  {(verbomat_all[1] - verbomat_first[1]) * 1024 / extra:.0f} bytes more per file named, "
          f"for names of {sum(len(n) for n in texts) / len(texts):.0f} bytes on average")

# --passages over 64 MB: every passage of every file, not the first sample.
corpus, size, chunk = [], 0, 4 << 20
while size < 64 << 20:
    name = os.path.join(work, f"corpus-{len(corpus):02}.txt")
    with open(name, 'wb') as out:
        while out.tell() < chunk:
            for text in texts:
                with open(text, 'rb') as f:
                    out.write(f.read())
                if out.tell() >= chunk:
                    break
    corpus.append(name)
    size += os.path.getsize(name)
megabytes = size / 1e6
print(f"--passages over {len(corpus)} files, {megabytes:.1f} MB")
table = best([program, '--report', '--passages'] + corpus)
json_lines = best([program, '--report', '--passages', '--json'] + corpus)
print(f"verbomat --report --passages, 3 measures: {megabytes / table[0]:,.1f} MB/s "
      f"({table[0] * 1e3:.0f} ms of CPU, best of {rounds})")
print(f"  with --json: {megabytes / json_lines[0]:,.1f} MB/s ({json_lines[0] * 1e3:.0f} ms of CPU)")
if shutil.which('style'):
    style = best(['style'] + corpus)
    print(f"GNU style: {megabytes / style[0]:,.1f} MB/s ({style[0] * 1e3:.0f} ms of CPU, best of {rounds})")
    print(f"ratio: verbomat --passages {style[0] / table[0]:.1f}x style's throughput, "
          f"{style[0] / json_lines[0]:.1f}x with --json (goal at least 10x)")
else:
    print("GNU style not installed (Debian package diction): no ratio")
if table[1] is not None:
    print(f"verbomat --passages peak memory: {table[1]:,} kB, {json_lines[1]:,} kB with --json "
          f"(goal under 8,192 kB)")
PY
