#!/usr/bin/env python3
"""Rewrites text-screen goldens whose attribute rows are hex pairs (160
characters a row) into the lettered form with a legend that
pc/testing/screen_golden.hpp writes, and checks that the new file gives back
every attribute. Files already in the lettered form are left alone, so it can
run again over a tree.

    tools/convert_goldens.py FILE...
    tools/convert_goldens.py            # every */tests/golden/*.txt
"""
import glob
import sys

LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey",
           "dark grey", "light blue", "light green", "light cyan", "light red",
           "light magenta", "yellow", "white"]
COLUMNS, ROWS = 80, 25


def name(attribute):
    text = f"{COLOURS[attribute & 15]} on {COLOURS[(attribute >> 4) & 7]}"
    return text + (", blinking" if attribute & 0x80 else "")


def lettered(text_rows, attributes):
    legend = ["# legend: letter, attribute in hex, foreground on background"]
    letter_of = {}
    rows = []
    for row in attributes:
        line = ""
        for attribute in row:
            if attribute not in letter_of:
                if len(letter_of) == len(LETTERS):
                    raise SystemExit("more attributes on one screen than letters")
                letter_of[attribute] = LETTERS[len(letter_of)]
                legend.append(f"# {letter_of[attribute]} {attribute:02X} {name(attribute)}")
            line += letter_of[attribute]
        rows.append(line)
    return "\n".join(legend + ["# text"] + text_rows + ["# attributes"] + rows) + "\n"


def read_lettered(content):
    lines = content.split("\n")
    legend = {}
    i = 0
    while lines[i].startswith("# ") and lines[i] != "# text":
        parts = lines[i].split(" ")
        if len(parts) >= 3 and len(parts[1]) == 1:
            legend[parts[1]] = int(parts[2], 16)
        i += 1
    start = lines.index("# attributes") + 1
    return [[legend[c] for c in row] for row in lines[start:start + ROWS]]


def convert(path):
    content = open(path, encoding="utf-8").read()
    lines = content.split("\n")
    if lines[0] != "# text":
        return False  # lettered already
    at = lines.index("# attributes")
    text_rows = lines[1:at]
    hex_rows = lines[at + 1:at + 1 + ROWS]
    if len(text_rows) != ROWS or any(len(r) != 2 * COLUMNS for r in hex_rows):
        raise SystemExit(f"{path}: not a golden of 25 rows of 80 cells")
    attributes = [[int(r[i:i + 2], 16) for i in range(0, 2 * COLUMNS, 2)] for r in hex_rows]
    new = lettered(text_rows, attributes)
    if read_lettered(new) != attributes:
        raise SystemExit(f"{path}: the lettered form does not give back the attributes")
    open(path, "w", encoding="utf-8").write(new)
    return True


def main():
    paths = sys.argv[1:] or sorted(glob.glob("*/tests/golden/*.txt"))
    for path in paths:
        if convert(path):
            print(f"converted {path}")


if __name__ == "__main__":
    main()
