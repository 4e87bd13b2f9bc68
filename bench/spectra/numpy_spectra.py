"""Prints the seconds that NumPy takes for the amplitude spectra in dB of a record of noise:
numpy_spectra.py CHANNELS SAMPLES"""
import sys
import timeit

import numpy as np

channels, samples = map(int, sys.argv[1:])
traces = np.random.default_rng(1).normal(0, 1e4, (channels, samples)).astype(np.float32)
print(min(timeit.repeat(lambda: 20 * np.log10(np.abs(np.fft.rfft(traces, axis=1))), number=1, repeat=5)))
