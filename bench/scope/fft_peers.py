"""Natural-spacing spectrum lines as a skilled user computes them in Python: an rfft,
then RMS amplitude and phase in degrees of lines 0 … N/2 − 1 (the DC line unscaled),
  - numpy: numpy.fft.rfft;
  - pyfftw: FFTW through pyfftw with a plan measured once (FFTW_MEASURE, outside the
    timing, as a kept plan is for us) on aligned arrays reused from call to call, in
    double precision like numpy and us.

usage: fft_peers.py DATA_DIR N... -> per N: "RESULT numpy|pyfftw N cpu_ms_per_call"
(processor time of the whole process, per call, over at least half a second of calls).
"""
import sys
import time

import numpy as np

try:
    import pyfftw
except ImportError:  # the numpy rows still print
    pyfftw = None


def lines(bins, n):
    bins = bins[: n // 2]
    amplitude = np.abs(bins) * (np.sqrt(2.0) / n)
    amplitude[0] /= np.sqrt(2.0)
    # The lines' sine sum uses +sin: the phase is that of the conjugate bin.
    phase = np.degrees(np.angle(np.conj(bins)))
    return amplitude, phase


def numpy_spectrum(x):
    return lines(np.fft.rfft(x), x.size)


def pyfftw_spectrum(n):
    source = pyfftw.empty_aligned(n, dtype="float64")
    bins = pyfftw.empty_aligned(n // 2 + 1, dtype="complex128")
    plan = pyfftw.FFTW(source, bins, flags=("FFTW_MEASURE",), threads=1)

    def run(x):
        source[:] = x
        plan()
        return lines(bins, n)

    return run


def timed(name, n, spectrum, x):
    spectrum(x)
    calls, start = 0, time.process_time()
    while True:
        spectrum(x)
        calls += 1
        spent = time.process_time() - start
        if spent >= 0.5 and calls >= 3:
            break
    print(f"RESULT {name} {n} {1e3 * spent / calls:.4f}", flush=True)


def main():
    data = sys.argv[1]
    for n in map(int, sys.argv[2:]):
        x = np.fromfile(f"{data}/{n}.f32", dtype="<f4")
        timed("numpy", n, numpy_spectrum, x)
        if pyfftw is not None:
            timed("pyfftw", n, pyfftw_spectrum(n), x)


if __name__ == "__main__":
    main()
