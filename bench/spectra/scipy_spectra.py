"""Prints the seconds that SciPy takes on one thread for the amplitude spectra in dB of a record of noise, in single
precision throughout as ours are: scipy.fft keeps float32, where NumPy's transform would work in double.
scipy_spectra.py CHANNELS SAMPLES"""
import sys
import timeit

import numpy as np
import scipy.fft

channels, samples = map(int, sys.argv[1:])
traces = np.random.default_rng(1).normal(0, 1e4, (channels, samples)).astype(np.float32)
assert scipy.fft.rfft(traces[:1], axis=1, workers=1).dtype == np.complex64


def spectra():
    return 20 * np.log10(np.abs(scipy.fft.rfft(traces, axis=1, workers=1)))


print(min(timeit.repeat(spectra, number=1, repeat=5)))
