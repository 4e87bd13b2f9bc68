"""Prints the seconds that NumPy takes for a gather of constant-velocity stacks of a shot of noise, the best of RUNS:
numpy_stack.py CHANNELS SAMPLES VELOCITIES RUNS. Channels 2 m apart, 1 ms samples, 1500 m/s and up by 10.
The samples are single precision and the times double, as the analysis has them."""
import sys
import timeit

import numpy as np

channels, samples, velocities, runs = map(int, sys.argv[1:])
interval = 0.001
shot = np.random.default_rng(1).normal(0, 1e4, (channels, samples)).astype(np.float32)
t0 = np.arange(samples) * interval
offsets = np.arange(channels) * 2.0
rows = np.arange(channels)[:, None]
gather = np.empty((velocities, samples), dtype=np.float32)


def stack():
    for k in range(velocities):
        v = float(1500 + 10 * k)
        source = np.rint(np.sqrt(t0[None, :] ** 2 + (offsets[:, None] / v) ** 2) / interval).astype(np.int64)
        valid = (source >= 1) & (source < samples)
        gather[k] = np.where(valid, shot[rows, np.minimum(source, samples - 1)], 0).mean(axis=0)


print(min(timeit.repeat(stack, number=1, repeat=runs)))
