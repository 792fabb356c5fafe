"""A run's log file read by pandas the way its format says: ';' between columns and ','
as the decimal mark. Every value column must come out numeric and complete.

Usage: pandas_check.py MEASURE_RUN_TESTS_BINARY (exit 77 when pandas is missing)."""
import os
import subprocess
import sys
import tempfile

try:
    import pandas as pd
except ImportError:
    print("pandas is not installed")
    sys.exit(77)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "run.txt")
        env = dict(os.environ, QUENDA_LOG_COPY=path)
        subprocess.run([sys.argv[1], "--gtest_filter=Run.LogFileForOutsideReaders"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        frame = pd.read_csv(path, sep=";", decimal=",")
    failures = []
    if list(frame.columns) != ["Date", "Time", "Utrms1", "Itrms1"]:
        failures.append("columns %r" % list(frame.columns))
    if len(frame) != 20:
        failures.append("%d rows instead of 20" % len(frame))
    for column in ("Utrms1", "Itrms1"):
        if column not in frame or not pd.api.types.is_float_dtype(frame[column]):
            failures.append("%s is not numeric" % column)
        elif frame[column].isna().any():
            failures.append("%s has empty values" % column)
    stamps = pd.to_datetime(frame["Date"] + " " + frame["Time"], format="%d-%m-%Y %H:%M:%S",
                            errors="coerce")
    if stamps.isna().any():
        failures.append("dates or times that do not parse")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
