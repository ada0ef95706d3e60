#!/usr/bin/env python3
"""The bytes a terminal program sends about the window size, on a pty.

A terminal smaller than 80x25 is asked to grow with CSI 8;rows;cols t, never
shrinking a dimension; where the terminal obeys, the old size is asked back on
the way out (the program's own exit, Ctrl-C, signals, a stop) and the larger one again after a stop;
where it does not, nothing is asked back; one that fits is asked nothing."""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

demo = sys.argv[1]
REQUEST = re.compile(rb"\x1b\[8;(\d+);(\d+)t")


def set_size(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def read_until(fd, buffer, done, seconds=10.0):
    end = time.monotonic() + seconds
    while not done(buffer) and time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            buffer += chunk
    return buffer


def session(columns, rows, obey, ending):
    """Runs the demo in a pty of the size; returns the size requests it sent
    before and after its first frame was complete, as (cols, rows) pairs."""
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execv(demo, [demo])
    set_size(fd, columns, rows)
    # The child may have read the size before we set it: tell it again.
    os.kill(pid, signal.SIGWINCH)
    out = read_until(fd, b"", lambda b: REQUEST.search(b) is not None or b"events:" in b)
    first = [(int(m[2]), int(m[1])) for m in REQUEST.finditer(out)]
    if obey and first:
        set_size(fd, *first[0])
    out = read_until(fd, out, lambda b: b"events:" in b)
    if b"events:" not in out and obey:
        fail(f"{columns}x{rows}: no frame after the terminal grew")
    time.sleep(0.2)
    start = len(out)
    if ending == "stop":
        # Stopped and continued (a session leader's stop comes straight
        # back): the old size on the way out, the larger one on the way in.
        os.kill(pid, signal.SIGTSTP)
        out = read_until(fd, out, lambda b: len(REQUEST.findall(b[start:])) >= 2, seconds=2.0)
        os.kill(pid, signal.SIGTERM)
    elif ending == "exit":
        os.write(fd, b"Q")
    elif ending == "signal":
        os.kill(pid, signal.SIGTERM)
    else:
        os.write(fd, b"\x03")  # Ctrl-C from the keyboard
    out = read_until(fd, out, lambda b: False, seconds=1.0)
    os.waitpid(pid, 0)
    os.close(fd)
    later = [(int(m[2]), int(m[1])) for m in REQUEST.finditer(out[start:])]
    return first, later


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


cases = [
    # size, terminal obeys, way out, asked at start, asked back at the end
    ((80, 24), True, "signal", [(80, 25)], [(80, 24)]),
    ((80, 24), True, "keyboard", [(80, 25)], [(80, 24)]),
    ((80, 24), True, "exit", [(80, 25)], [(80, 24)]),
    ((80, 24), True, "stop", [(80, 25)], [(80, 24), (80, 25), (80, 24)]),
    ((132, 24), True, "signal", [(132, 25)], [(132, 24)]),
    ((60, 40), True, "signal", [(80, 40)], [(60, 40)]),
    ((80, 24), False, "signal", [(80, 25)], []),
    ((80, 25), True, "signal", [], []),
    ((120, 50), True, "signal", [], []),
]
for size, obey, ending, asked, back in cases:
    first, later = session(*size, obey, ending)
    name = f"{size[0]}x{size[1]} {'obeying' if obey else 'ignoring'} {ending}"
    if first != asked:
        fail(f"{name}: asked {first} at start, expected {asked}")
    if later != back:
        fail(f"{name}: asked {later} on the way out, expected {back}")
print("PASS")
