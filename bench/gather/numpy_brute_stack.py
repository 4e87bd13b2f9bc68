"""Prints the seconds that NumPy takes to add a shot of noise to a brute stack: each source trace moved out at a
constant velocity to the nearest sample and summed into its midpoint's trace.
numpy_brute_stack.py CHANNELS SAMPLES GROUP_SPACING VELOCITY. 1 ms samples; the midpoint n behind the newest takes
trace 2 n, as with a streamer that moves one group a shot."""
import sys
import timeit

import numpy as np

channels, samples = map(int, sys.argv[1:3])
spacing, velocity = map(float, sys.argv[3:])
interval = 0.001
shot = np.random.default_rng(1).normal(0, 1e4, (channels, samples)).astype(np.float32)
positions = np.arange(1, channels // 2)
sources = 2 * positions
stack = np.zeros((len(positions), samples), dtype=np.float32)
t0 = np.arange(samples) * interval
offsets = sources * spacing


def add_shot():
    source = np.rint(np.sqrt(t0[None, :] ** 2 + (offsets[:, None] / velocity) ** 2) / interval).astype(np.int64)
    valid = (source >= 1) & (source < samples)
    stack[:] += np.where(valid, shot[sources[:, None], np.minimum(source, samples - 1)], 0)


print(min(timeit.repeat(add_shot, number=1, repeat=5)))
