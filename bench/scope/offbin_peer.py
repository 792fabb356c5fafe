"""Lines off the transform's bins with numpy, as a skilled user sums them: the blocked
(matrix) form, samples as rows of 1024, one matrix product with the cosines and sines
of the lines' angles over a block (numpy's BLAS), then each block's sums turned by the
angle of its first sample. The same work as the bench's off-bin case: 100 lines at
multiples of 49.973 Hz over a window of 2 001 080 samples at 100 kHz.

usage: offbin_peer.py -> "RESULT offbin_numpy cpu_ms_per_call largest_error BLAS"
(processor time of the whole process, per call, over at least half a second of calls;
the error of line 1 against its direct sum, relative to its amplitude; BLAS: the
library numpy's product ran on, from the process's mapped files)
"""
import time

import numpy as np

FS, F, N, LINES, BLOCK = 100000.0, 49.973, 2001080, 100, 1024


def lines(x, theta):
    m = x.size // BLOCK
    b = np.arange(BLOCK)
    angles = np.outer(b, theta)
    terms = np.concatenate([np.cos(angles), np.sin(angles)], axis=1)
    sums = x[: m * BLOCK].reshape(m, BLOCK) @ terms
    blocks = sums[:, :LINES] + 1j * sums[:, LINES:]
    turn = np.exp(1j * np.outer(np.arange(m) * BLOCK, theta))
    total = (blocks * turn).sum(axis=0)
    k = np.arange(m * BLOCK, x.size)
    total += np.exp(1j * np.outer(theta, k)) @ x[m * BLOCK:]
    return total / x.size


def main():
    rng = np.random.default_rng(2)
    k = np.arange(N)
    t = 2 * np.pi * F * k / FS
    x = (325 * np.sin(t + 0.1) + 10 * np.sin(3 * t) + 3 * np.sin(5 * t + 1) + 0.01 * rng.standard_normal(N))
    x = x.astype(np.float32).astype(np.float64)
    theta = 2 * np.pi * F * np.arange(1, LINES + 1) / FS
    first = lines(x, theta)
    direct = (x * np.exp(1j * theta[0] * k)).sum() / N
    error = abs(first[0] - direct) / abs(direct)
    calls, start = 0, time.process_time()
    while True:
        lines(x, theta)
        calls += 1
        spent = time.process_time() - start
        if spent >= 0.5 and calls >= 3:
            break
    blas = "unknown"
    with open("/proc/self/maps") as maps:
        for line in maps:
            name = line.split("/")[-1].strip()
            if "blas" in name or "mkl" in name or "blis" in name:
                blas = name
                break
    print(f"RESULT offbin_numpy {1e3 * spent / calls:.3f} {error:.1e} {blas}", flush=True)


if __name__ == "__main__":
    main()
