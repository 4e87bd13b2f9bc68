"""Prints the seconds that NumPy takes for a gather of constant-velocity stacks of a shot, the best of RUNS:
numpy_stack.py SHOT_FILE GATHER_FILE CHANNELS SAMPLES VELOCITIES RUNS TAPER_MS. The shot file holds the shot's
CHANNELS traces as little-endian float32, one after the other; channels 2 m apart, 1 ms samples, 1500 m/s and up by
10. The gather is written to GATHER_FILE the same way. The samples are single precision and the times double, as the
analysis has them; the last TAPER_MS of each input trace is weighed down to nothing, as the analysis moves it, but for
the trace at no offset, which stands as it is.

Written as a user who knows NumPy writes it: the squares of the offsets, and of each velocity's times, are made once,
and each velocity moves a few channels at a time through buffers made once, in place, to the nearest sample, a half
up; a sample moved from beyond the end of its trace takes the zero kept after it. Each time is worked out in the
analysis's own steps, so that a time half-way between two samples moves the same sample on both sides. Only the last
samples of a block can come from the taper, so only they are looked at for it."""
import math
import sys
import timeit

import numpy as np

shot_file, gather_file = sys.argv[1:3]
channels, samples, velocities, runs = map(int, sys.argv[3:7])
taper = math.trunc(float(sys.argv[7]))  # in samples of 1 ms
interval = 0.001
shot = np.zeros((channels, samples + 1), dtype=np.float32)
shot[:, :samples] = np.fromfile(shot_file, dtype="<f4", count=channels * samples).reshape(channels, samples)
flat = shot.reshape(-1)
times_of_samples = np.arange(samples, dtype=np.float64) * interval
squared_offsets = (np.arange(channels) * 2.0) ** 2
scaled_times = np.empty(samples)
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
        np.multiply(v * v, times_of_samples, out=scaled_times)
        np.multiply(scaled_times, times_of_samples, out=scaled_times)
        for first in range(0, channels, block):
            count = min(block, channels - first)
            t, i, m = times[:count], index[:count], moved[:count]
            np.add(scaled_times, squared_offsets[first : first + count, None], out=t)
            np.sqrt(t, out=t)
            t /= v
            t /= interval
            t += 0.5
            np.trunc(t, out=t)
            np.minimum(t, samples, out=t)
            np.copyto(i, t, casting="unsafe")
            i += starts[first : first + count]
            np.take(flat, i, out=m)
            # A time reaches the taper at the earliest in the block's farthest channel.
            reach = (samples - taper - 1) ** 2 - squared_offsets[first + count - 1] / (v * v * interval * interval)
            tail = max(math.isqrt(max(int(reach), 0)) - 1, 0)
            end = t[:, tail:]
            rows, columns = np.nonzero((end > samples - taper) & (end < samples))
            if first == 0:  # the trace at no offset stands as it is recorded, untapered
                moving = rows > 0
                rows, columns = rows[moving], columns[moving]
            columns += tail
            m[rows, columns] = m[rows, columns] * ((samples - t[rows, columns]) / taper)
            np.add.reduce(m, axis=0, out=total)
            trace += total
        trace *= 1 / channels


print(min(timeit.repeat(stack, number=1, repeat=runs)))
gather.astype("<f4").tofile(gather_file)
