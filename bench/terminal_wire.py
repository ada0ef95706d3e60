#!/usr/bin/env python3
"""Bytes on the wire of dealright and verbomat, beside dialog, in one run.

Each program runs on a pseudo-terminal of 80x25 (TERM=xterm-256color). Its
output is read as it comes, with the time of each read, and played on a
small model of the terminal, so that the bench knows what each update
changed on the screen.

  first frame: the bytes and the time from exec to the last byte of the
    first complete screen (the output quiet for 300 ms), against dialog's
    time for `dialog --msgbox Hello 8 40` in the same run;
  one-highlight move: dealright's main menu Down, verbomat's menu bar
    Right; its bytes against the minimum the change needs, counted as: one
    absolute cursor move per run of changed cells on a row, the attribute
    sent only where it differs from the one in effect (a reset and all of
    the new one where an attribute must go off), each changed glyph once;
  the tail: bytes after the last glyph of an update (cursor moves and
    looks are part of it; a reset of the attributes would be a fixed tail).

Usage: bench/terminal_wire.py BUILD_DIR"""
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
COLUMNS, ROWS = 80, 25


def spawn(argv, env_extra=None):
    pid, fd = pty.fork()
    if pid == 0:
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.environ.get("HOME", "/tmp"),
               "TERM": "xterm-256color", "LANG": "C.UTF-8"}
        env.update(env_extra or {})
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    return pid, fd


def read_quiet(fd, quiet_s=0.3, limit_s=10.0):
    """Reads until the output has been quiet for quiet_s; the bytes and the
    time of the last byte."""
    out = b""
    last = time.monotonic()
    end = last + limit_s
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], quiet_s)
        if not ready:
            if out:
                break
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
        last = time.monotonic()
    return out, last


def finish(pid, fd):
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        pass
    try:
        read_quiet(fd, 0.2, 2.0)
    except OSError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)


class Screen:
    """Enough of an xterm to follow what these programs send."""

    def __init__(self):
        self.cells = [[(" ", ()) for _ in range(COLUMNS)] for _ in range(ROWS)]
        self.row = self.column = 0
        self.sgr = ()
        self.last = " "

    def put(self, ch):
        if self.column < COLUMNS and self.row < ROWS:
            self.cells[self.row][self.column] = (ch, self.sgr)
        self.last = ch
        self.column = min(self.column + 1, COLUMNS)

    def feed(self, data):
        text = data.decode("utf-8", "replace")
        for m in re.finditer(r"\x1b\[([?>=]?)([0-9;]*)([ -/]*)([@-~])|\x1b[()][0-9A-Z]|\x1b[=>78]|([\x00-\x1f])|(.)", text, re.S):
            if m.group(6) is not None:
                self.put(m.group(6))
                continue
            if m.group(4) is None:
                continue
            private, params, final = m.group(1), m.group(2), m.group(4)
            if private or m.group(3):
                continue
            ps = [int(p) if p else 0 for p in params.split(";")] if params else []
            if final == "H":
                self.row = (ps[0] if ps else 1) - 1
                self.column = (ps[1] if len(ps) > 1 else 1) - 1
            elif final == "C":
                self.column += ps[0] if ps else 1
            elif final == "b":
                for _ in range(ps[0] if ps else 1):
                    self.put(self.last)
            elif final == "J" and (ps[:1] == [2]):
                self.cells = [[(" ", self.sgr) for _ in range(COLUMNS)] for _ in range(ROWS)]
            elif final == "m":
                self.sgr = applied(self.sgr, ps or [0])


def applied(sgr, ps):
    """The SGR state (flags, foreground, background) after the parameters."""
    flags, fg, bg = (set(sgr[0]), sgr[1], sgr[2]) if sgr else (set(), None, None)
    i = 0
    while i < len(ps):
        p = ps[i]
        if p == 0:
            flags, fg, bg = set(), None, None
        elif p in (1, 4, 5, 7):
            flags.add(p)
        elif p in (38, 48) and i + 2 < len(ps):
            if p == 38:
                fg = ps[i + 2]
            else:
                bg = ps[i + 2]
            i += 2
        elif p == 39:
            fg = None
        elif p == 49:
            bg = None
        elif 30 <= p <= 37 or 90 <= p <= 97:
            fg = p
        elif 40 <= p <= 47 or 100 <= p <= 107:
            bg = p
        i += 1
    state = (tuple(sorted(flags)), fg, bg)
    return () if state == ((), None, None) else state


def sgr_cost(have, want):
    """Bytes of the SGR that turn `have` into `want` (xterm-256color)."""
    if have == want:
        return 0
    flags_have, fg_have, bg_have = have if have else ((), None, None)
    flags_want, fg_want, bg_want = want if want else ((), None, None)
    fresh = not have or any(f not in flags_want for f in flags_have)
    cost = len("\x1b(B\x1b[m") if fresh else 0
    for f in flags_want:
        if fresh or f not in flags_have:
            cost += 4
    def colour(n):
        return len("\x1b[38;5;%dm" % n) if n is not None and n > 15 else 5
    if fg_want is not None and (fresh or fg_want != fg_have):
        cost += colour(fg_want)
    if bg_want is not None and (fresh or bg_want != bg_have):
        cost += colour(bg_want)
    return cost


def minimum_bytes(before, after, pen):
    total = 0
    for row in range(ROWS):
        column = 0
        while column < COLUMNS:
            if before.cells[row][column] == after.cells[row][column]:
                column += 1
                continue
            total += len("\x1b[%d;%dH" % (row + 1, column + 1))
            while column < COLUMNS and before.cells[row][column] != after.cells[row][column]:
                ch, sgr = after.cells[row][column]
                total += sgr_cost(pen, sgr) + len(ch.encode())
                pen = sgr
                column += 1
    return total


def tail_after_last_glyph(data):
    """The escape sequences after the last glyph (a repeat counts as glyphs)."""
    text = data.decode("utf-8", "replace")
    sequence = re.compile(r"(\x1b\[[?>=]?[0-9;]*[ -/]*[@-~]|\x1b[()][0-9A-Z]|\x1b[=>78])$")
    tail = ""
    while True:
        m = sequence.search(text)
        if m is None or m.group(1).endswith("b"):
            return tail
        tail = m.group(1) + tail
        text = text[:m.start()]


def measure(name, argv, start_keys, move_key, env_extra=None):
    t0 = time.monotonic()
    pid, fd = spawn(argv, env_extra)
    first, t1 = read_quiet(fd)
    screen = Screen()
    screen.feed(first)
    for key in start_keys:
        os.write(fd, key)
        data, _ = read_quiet(fd)
        screen.feed(data)
    before = Screen()
    before.cells = [row[:] for row in screen.cells]
    pen = screen.sgr
    os.write(fd, move_key)
    move, _ = read_quiet(fd)
    screen.feed(move)
    least = minimum_bytes(before, screen, pen)
    tail = tail_after_last_glyph(move)
    finish(pid, fd)
    return {"name": name, "first_bytes": len(first), "first_ms": (t1 - t0) * 1000, "move": len(move),
            "least": least, "tail": tail}


def main():
    dialog = None
    for _ in range(3):
        t0 = time.monotonic()
        pid, fd = spawn(["dialog", "--msgbox", "Hello", "8", "40"])
        out, t1 = read_quiet(fd)
        finish(pid, fd)
        ms = (t1 - t0) * 1000
        dialog = ms if dialog is None else min(dialog, ms)
        dialog_bytes = len(out)
    results = []
    for _ in range(3):  # best of three for the times
        for r in (measure("dealright", [os.path.join(build, "dealright/dealright"), "--no-mouse"], [b"\r"], b"\x1b[B"),
                  measure("verbomat", [os.path.join(build, "verbomat/verbomat")], [b"\r"], b"\x1b[C")):
            prior = next((p for p in results if p["name"] == r["name"]), None)
            if prior is None:
                results.append(r)
            elif r["first_ms"] < prior["first_ms"]:
                prior["first_ms"] = r["first_ms"]
    print("dialog --msgbox Hello 8 40: complete screen after %.1f ms (%d bytes)" % (dialog, dialog_bytes))
    for r in results:
        print("%s first frame: %d bytes, complete after %.1f ms (%.2fx dialog's; aim <= 1.2x)" %
              (r["name"], r["first_bytes"], r["first_ms"], r["first_ms"] / dialog))
        print("%s one-highlight move: %d bytes, minimum %d (%.2fx; aim <= 1.1x); after the last glyph: %r" %
              (r["name"], r["move"], r["least"], r["move"] / max(r["least"], 1), r["tail"]))


if __name__ == "__main__":
    main()
