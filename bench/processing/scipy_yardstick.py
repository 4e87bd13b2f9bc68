"""Prints the seconds that SciPy takes: scipy_yardstick.py fftconvolve|sosfilt CHANNELS SAMPLES PILOT_SAMPLES"""
import sys
import timeit

import numpy as np
from scipy import signal

channels, samples, pilot_samples = map(int, sys.argv[2:])
traces = np.random.default_rng(1).normal(0, 1e4, (channels, samples)).astype(np.float32)
reversed_pilot = traces[:1, :pilot_samples][:, ::-1]
sections = signal.butter(8, 10, "highpass", fs=1000, output="sos")

work = {
    "fftconvolve": lambda: signal.fftconvolve(traces, reversed_pilot, "valid", axes=1),
    "sosfilt": lambda: signal.sosfilt(sections, traces),
}
print(min(timeit.repeat(work[sys.argv[1]], number=1, repeat=5)))
