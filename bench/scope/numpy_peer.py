"""Natural-spacing spectrum lines with numpy, as a skilled user computes them: rfft, then
RMS amplitude and phase in degrees of lines 0 … N/2 − 1 (the DC line unscaled).

usage: numpy_peer.py DATA_DIR N... -> one line per N: "RESULT numpy N cpu_ms_per_call"
(processor time of the whole process, per call, over at least half a second of calls).
"""
import sys
import time

import numpy as np


def spectrum(x):
    n = x.size
    bins = np.fft.rfft(x)[: n // 2]
    amplitude = np.abs(bins) * (np.sqrt(2.0) / n)
    amplitude[0] /= np.sqrt(2.0)
    # The lines' sine sum uses +sin: the phase is that of the conjugate bin.
    phase = np.degrees(np.angle(np.conj(bins)))
    return amplitude, phase


def main():
    data = sys.argv[1]
    for n in map(int, sys.argv[2:]):
        x = np.fromfile(f"{data}/{n}.f32", dtype="<f4")
        spectrum(x)
        calls, start = 0, time.process_time()
        while True:
            spectrum(x)
            calls += 1
            spent = time.process_time() - start
            if spent >= 0.5 and calls >= 3:
                break
        print(f"RESULT numpy {n} {1e3 * spent / calls:.4f}", flush=True)


if __name__ == "__main__":
    main()
