#!/usr/bin/python3
"""Checks the log files of a continuous run made with measure_run_bench --count: the
first file BASE_0.txt and its continuation files BASE_1.txt, BASE_2.txt, ... hold every
reading once and in order, the cycle counter in the last column going up by one from
row to row across the files; each file starts with the header line, the first holds
LINES - 1 rows and every other LINES (the last may hold fewer); no further file.

  check_rows.py DIR BASE READINGS LINES     prints "ROWS files rows first last" or fails
"""

import os
import sys


def fail(what):
    sys.stderr.write("check_rows: %s\n" % what)
    sys.exit(1)


def main():
    if len(sys.argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    folder, base, readings, lines = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    header = None
    expected = None
    rows = files = 0
    first = None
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
                value = float(cells[-1].replace(",", "."))
                if expected is not None and value != expected:
                    fail("%s row %d: counter %.0f where %.0f was due" % (path, count + 1, value, expected))
                if first is None:
                    first = value
                expected = value + 1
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
    print("ROWS %d %d %.0f %.0f" % (files, rows, first, expected - 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
