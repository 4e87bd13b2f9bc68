"""Writes a SEG-Y record of sines centred on their bins with segyio, and prints NumPy's spectrum height at each.

Usage: sines_segy.py FILE. Trace t (from 0) holds 1000·t·sin(2π·(100 + 50·t)·n/4096) at 1 ms: the first is dead. Each
line of output is "trace bin height", the height 20·log10 of the bin's amplitude.
"""

import sys

import numpy as np
import segyio

SAMPLES = 4096
TRACES = 4

n = np.arange(SAMPLES)
traces = [1000.0 * t * np.sin(2 * np.pi * (100 + 50 * t) * n / SAMPLES) for t in range(TRACES)]

spec = segyio.spec()
spec.format = 1  # IBM floats, as the program writes them
spec.samples = range(SAMPLES)
spec.tracecount = TRACES
with segyio.create(sys.argv[1], spec) as f:
    f.bin[segyio.BinField.Interval] = 1000
    f.bin[segyio.BinField.Samples] = SAMPLES
    f.bin[segyio.BinField.Traces] = TRACES
    for t, samples in enumerate(traces):
        f.header[t] = {
            segyio.TraceField.TRACE_SEQUENCE_LINE: t + 1,
            segyio.TraceField.TraceNumber: t + 1,
            segyio.TraceField.FieldRecord: 1,
            segyio.TraceField.TRACE_SAMPLE_COUNT: SAMPLES,
            segyio.TraceField.TRACE_SAMPLE_INTERVAL: 1000,
        }
        f.trace[t] = samples.astype(np.float32)

with segyio.open(sys.argv[1], ignore_geometry=True) as f:
    for t in range(1, TRACES):
        k = 100 + 50 * t
        height = 20 * np.log10(2 * np.abs(np.fft.rfft(f.trace[t])[k]) / SAMPLES)
        assert abs(height - 20 * np.log10(1000.0 * t)) < 0.05, height
        print(t, k, height)
