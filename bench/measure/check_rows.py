#!/usr/bin/python3
"""Checks the log files of a continuous run made with measure_run_bench --count: the
first file BASE_0.txt and its continuation files BASE_1.txt, BASE_2.txt, ... hold every
reading once and in order, the cycle counter in the last column going up by one from
row to row across the files; each file starts with the header line, the first holds
LINES - 1 rows and every other LINES (the last may hold fewer); no further file.

A cell holds seven significant digits (and the value may have travelled as a 32-bit
float), so above 10^7 a cell stands for a range of counters. The check keeps the range
of first counters that every row so far is the text of, row i standing for first + i:
an empty range is a gap, a repeat or a row out of order, found at the latest where the
digits next change.

  check_rows.py DIR BASE READINGS LINES     prints "ROWS files rows first last" or fails
                                            (first and last as LOW..HIGH when not exact)
"""

import math
import os
import sys


def fail(what):
    sys.stderr.write("check_rows: %s\n" % what)
    sys.exit(1)


def due(low, high):
    """One counter, or the range the digits leave open."""
    return "%d" % low if low == high else "%d..%d" % (low, high)


def counters(cell):
    """The whole numbers whose logged text `cell` can be, as (lowest, highest)."""
    value = float(cell.replace(",", "."))
    digits = cell.replace(",", ".").lower().split("e")[0].lstrip("+-")
    decimals = len(digits.split(".")[1]) if "." in digits else 0
    exponent = int(cell.lower().split("e")[1]) if "e" in cell.lower() else 0
    half = 0.5 * 10.0 ** (exponent - decimals)
    # A 32-bit float rounds to a multiple of its spacing before it is printed.
    margin = half * (1 + 1e-9) + 2.0 ** (math.frexp(value)[1] - 25)
    return math.ceil(value - margin), math.floor(value + margin)


def main():
    if len(sys.argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    folder, base, readings, lines = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    header = None
    low, high = -math.inf, math.inf  # the first counter
    rows = files = 0
    while True:
        path = os.path.join(folder, "%s_%d.txt" % (base, files))
        if not os.path.exists(path):
            break
        with open(path, encoding="ascii") as f:
            top = f.readline()
            if header is None:
                header = top
                columns = top.count(";") + 1
            elif top != header:
                fail("%s starts with %r, not the header" % (path, top))
            count = 0
            for line in f:
                cells = line.rstrip("\n").split(";")
                if len(cells) != columns:
                    fail("%s row %d has %d columns, not %d" % (path, count + 1, len(cells), columns))
                lo, hi = counters(cells[-1])
                index = rows + count
                if lo - index > high or hi - index < low:
                    fail("%s row %d: counter %s where %s was due"
                         % (path, count + 1, cells[-1], due(low + index, high + index)))
                low, high = max(low, lo - index), min(high, hi - index)
                count += 1
        room = lines - 1 if files == 0 else lines
        rows += count
        files += 1
        if count != room and rows != readings:
            fail("%s holds %d rows, not %d" % (path, count, room))
    if files == 0:
        fail("no file %s_0.txt in %s" % (base, folder))
    if rows != readings:
        fail("%d rows in %d files, not %d" % (rows, files, readings))
    print("ROWS %d %d %s %s" % (files, rows, due(low, high), due(low + rows - 1, high + rows - 1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
