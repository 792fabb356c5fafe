"""The spectrum file of one item of a samples file, as a skilled user makes it with
pandas and numpy: read the table with pandas' C parser, the sampling frequency from the
time column, numpy's rfft of all samples at natural spacing, and the lines written as
the program writes its spectrum file (frequency, RMS amplitude, phase in degrees).

usage: pandas_peer.py SAMPLES.txt ITEM OUT.txt
"""
import sys

import numpy as np
import pandas as pd


def main():
    samples, item, out = sys.argv[1:4]
    table = pd.read_csv(samples, sep=";", skiprows=1, usecols=["Time, s", item], dtype=np.float64)
    t = table["Time, s"].to_numpy()
    x = table[item].to_numpy(dtype=np.float32).astype(np.float64)
    n = x.size
    fs = (n - 1) / (t[-1] - t[0])
    bins = np.fft.rfft(x)[: n // 2]
    amplitude = np.abs(bins) * (np.sqrt(2.0) / n)
    amplitude[0] /= np.sqrt(2.0)
    phase = np.degrees(np.angle(np.conj(bins)))
    lines = np.column_stack([np.arange(n // 2) * (fs / n), amplitude, phase])
    np.savetxt(out, lines, fmt="%f", delimiter=";", header="Frequency / Hz;Amplitude spectrum ;Phase / grad",
               comments="")


if __name__ == "__main__":
    main()
