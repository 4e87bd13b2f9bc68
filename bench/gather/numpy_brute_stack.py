"""Prints the seconds that NumPy takes to add a shot of noise to a brute stack: each source trace moved out at a
constant velocity to the nearest sample and summed into its midpoint's trace.
numpy_brute_stack.py CHANNELS SAMPLES GROUP_SPACING VELOCITY. 1 ms samples; the midpoint n behind the newest takes
trace 2 n, as with a streamer that moves one group a shot.

Written as a user who knows NumPy writes it: the velocity is the same for every shot, so where each stacked sample
comes from is worked out once, in double precision, as an index into the shot's single-precision samples; a sample
moved from outside the trace takes the zero kept after the last. Each shot is then a gather and a sum, a few traces at a
time, through buffers made once."""
import sys
import timeit

import numpy as np

channels, samples = map(int, sys.argv[1:3])
spacing, velocity = map(float, sys.argv[3:])
interval = 0.001
zero = channels * samples
flat = np.zeros(zero + 1, dtype=np.float32)
shot = flat[:zero].reshape(channels, samples)
shot[:] = np.random.default_rng(1).normal(0, 1e4, (channels, samples))
sources = 2 * np.arange(1, channels // 2)
stack = np.zeros((len(sources), samples), dtype=np.float32)

t0 = np.arange(samples) * interval
index = np.empty((len(sources), samples), dtype=np.intp)
for row, source in enumerate(sources):
    moved = np.rint(np.sqrt(t0**2 + (source * spacing / velocity) ** 2) / interval).astype(np.intp)
    index[row] = np.where((moved >= 1) & (moved < samples), source * samples + moved, zero)

block = 16
moved = np.empty((block, samples), dtype=np.float32)


def add_shot():
    for first in range(0, len(sources), block):
        part = moved[: min(block, len(sources) - first)]
        np.take(flat, index[first : first + len(part)], out=part)
        stack[first : first + len(part)] += part


print(min(timeit.repeat(add_shot, number=1, repeat=5)))
