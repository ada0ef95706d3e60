#!/usr/bin/env python3
"""Bytes psgallery writes to a terminal per screen change, for each way of
drawing: it runs the real program in a pseudo-terminal that answers as a
kitty, a sixel or a plain terminal, opens the HOME sample library and pages.
Usage: cga_terminal_bench.py PSGALLERY SAMPLES_DIR"""
import fcntl, os, pty, select, shutil, struct, sys, tempfile, termios, time

program, samples = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])

TERMINALS = [
    # name, columns, rows, x pixels, y pixels, reply to the probe, blocks
    ("kitty", 100, 40, 800, 640, b"\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;22c", None),
    ("sixel", 100, 40, 800, 640, b"\x1b[6;16;8t\x1b[?63;4;22c", None),
    ("quadrants", 280, 110, 0, 0, b"\x1b[?62;22c", None),
    ("half blocks", 330, 125, 0, 0, b"\x1b[?62;22c", "half"),
    ("sextants", 200, 80, 0, 0, b"\x1b[?62;22c", "sextants"),
]


def quiet(fd, answer, idle=0.4):
    """Reads until nothing comes for a while; answers the probe."""
    got = b""
    while True:
        ready, _, _ = select.select([fd], [], [], idle)
        if not ready:
            return got
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return got
        if not chunk:
            return got
        got += chunk
        if answer and b"\x1b[c" in got:
            os.write(fd, answer)
            answer = None


def run(name, columns, rows, xpixel, ypixel, answer, blocks, folder):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        env = {"PATH": os.environ.get("PATH", ""), "TERM": "xterm-256color", "LANG": "C.UTF-8"}
        if blocks:
            env["PSGALLERY_BLOCKS"] = blocks
        os.execve(program, [program, "--terminal"], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, xpixel, ypixel))
    start = quiet(fd, answer)
    steps = [("first screen", start)]
    # Idle: CPU time used over 3 s of waiting for a key.
    def cpu():
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    before = cpu()
    time.sleep(3)
    idle = (cpu() - before) / 3 * 100
    for label, keys in (("library opened", b"\x1b[C\x1b[B\r"), ("page change", b"\x1b[6~"),
                        ("next picture", b"\x1b[C"), ("back to browser", b"\x1b")):
        os.write(fd, keys)
        steps.append((label, quiet(fd, None)))
    os.write(fd, b"\x1b")
    quiet(fd, None)
    os.waitpid(pid, 0)
    os.close(fd)
    print(f"{name:12} " + "  ".join(f"{label}: {len(data):7d}" for label, data in steps) + f"  idle CPU: {idle:.1f}%")


with tempfile.TemporaryDirectory() as work:
    folder = os.path.join(work, "clipart")
    shutil.copytree(samples, folder)
    print("bytes written to the terminal")
    for terminal in TERMINALS:
        run(*terminal, folder)
