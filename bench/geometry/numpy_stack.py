"""Prints the seconds that NumPy takes for a gather of constant-velocity stacks of a shot of noise, the best of RUNS:
numpy_stack.py CHANNELS SAMPLES VELOCITIES RUNS. Channels 2 m apart, 1 ms samples, 1500 m/s and up by 10.
The samples are single precision and the times double, as the analysis has them.

Written as a user who knows NumPy writes it: the squares of the times and offsets, in samples, are made once, and each
velocity moves a few channels at a time through buffers made once, in place, to the nearest sample; a sample moved
from beyond the end of its trace takes the zero kept after it."""
import sys
import timeit

import numpy as np

channels, samples, velocities, runs = map(int, sys.argv[1:])
interval = 0.001
shot = np.zeros((channels, samples + 1), dtype=np.float32)
shot[:, :samples] = np.random.default_rng(1).normal(0, 1e4, (channels, samples))
flat = shot.reshape(-1)
squared_times = np.arange(samples, dtype=np.float64) ** 2
squared_offsets = (np.arange(channels) * 2.0 / interval) ** 2
starts = (np.arange(channels) * (samples + 1))[:, None]
gather = np.empty((velocities, samples), dtype=np.float32)

block = 16
times = np.empty((block, samples))
index = np.empty((block, samples), dtype=np.intp)
moved = np.empty((block, samples), dtype=np.float32)
total = np.empty(samples, dtype=np.float32)


def stack():
    for k in range(velocities):
        v = float(1500 + 10 * k)
        trace = gather[k]
        trace[:] = 0
        for first in range(0, channels, block):
            count = min(block, channels - first)
            t, i, m = times[:count], index[:count], moved[:count]
            np.add(squared_times, squared_offsets[first : first + count, None] / (v * v), out=t)
            np.sqrt(t, out=t)
            np.rint(t, out=t)
            np.minimum(t, samples, out=t)
            np.copyto(i, t, casting="unsafe")
            i += starts[first : first + count]
            np.take(flat, i, out=m)
            np.add.reduce(m, axis=0, out=total)
            trace += total
        trace *= 1 / channels


print(min(timeit.repeat(stack, number=1, repeat=runs)))
