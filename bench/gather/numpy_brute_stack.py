"""Prints the seconds that NumPy takes to add a shot to the brute stack of a gather file, the best of SHOTS shots:
numpy_brute_stack.py GATHER_FILE SHOT_FILE CHANNELS SAMPLES GROUP_SPACING VELOCITY TAPER_MS SHOTS.
The gather file is a gather window's, whose traces are all of SAMPLES samples of 1 ms; the shot file holds the shot's
CHANNELS traces as little-endian float32, one after the other. The streamer moves one group a shot, so the midpoint n
behind the newest takes trace 2 n, moved out at a constant velocity to the nearest sample, the last TAPER_MS of the
input tapered, as the window moves it.

Each shot does what the window does with the file's bytes: it appends the newest midpoint (a 24-byte header and the
shot's first trace, which lies at no offset), then reads the stored traces that the shot adds to sixteen at a time,
adds the moved traces to their samples where they lie between the headers and writes each block back in place,
unflushed, as the window leaves it. The file afterwards holds the same bytes as the window's.

Written as a user who knows NumPy writes it: the velocity is the same for every shot, so where each stacked sample
comes from is worked out once, in double precision, as an index into the shot's single-precision samples; a sample
moved from outside the trace takes the zero kept after the last. Each shot is then a read, a gather, a sum and a write,
a few traces at a time through buffers made once, so that each block stays in the caches from its read to its write."""
import os
import sys
import timeit

import numpy as np

gather_file, shot_file = sys.argv[1:3]
channels, samples = map(int, sys.argv[3:5])
spacing, velocity, taper_ms = map(float, sys.argv[5:8])
shots = int(sys.argv[8])
interval = 0.001

zero = channels * samples
flat = np.zeros(zero + 1, dtype=np.float32)
flat[:zero] = np.fromfile(shot_file, dtype="<f4", count=zero)

# The gather file's trace, as the window stores it.
trace_type = np.dtype(
    [
        ("file_number", "<i4"),
        ("channel", "<i4"),
        ("interval_ns", "<i4"),
        ("samples", "<i4"),
        ("delay", "<f8"),
        ("values", "<f4", (samples,)),
    ]
)
stacked = channels // 2 - 1  # the positions behind the newest, as many as the streamer's length covers
with open(gather_file, "rb") as file:
    count = os.fstat(file.fileno()).st_size // trace_type.itemsize
    file.seek((count - 1) * trace_type.itemsize)
    newest = np.fromfile(file, dtype=trace_type, count=1)
newest["values"][0] = flat[:samples]

# The piece of the file that a shot adds to runs from the position furthest behind the newest, which takes the furthest
# trace, to the one just behind it, which takes trace 2.
sources = 2 * np.arange(stacked, 0, -1)

# Where each sample comes from, in the window's steps and order: the recorded time of each zero-offset time, to the
# nearest sample, kept from the second sample to the last; the last samples of the input weighed down to nothing.
t0 = np.arange(samples, dtype=np.float64) * interval
offsets = sources * float(np.float32(spacing))
time = np.sqrt(velocity * velocity * t0[None, :] * t0[None, :] + (offsets * offsets)[:, None]) / velocity
moved_from = np.trunc(time / interval + 0.5)
kept = (moved_from >= 1) & (moved_from < samples)
index = np.where(kept, sources[:, None] * samples + moved_from, zero).astype(np.intp)
taper = np.trunc(taper_ms * 1e6 / (interval * 1e9))
tapered = kept & (moved_from > samples - taper)
weights = (samples - moved_from) / taper

block = 16
moved = np.empty((block, samples), dtype=np.float32)
stored = bytearray(block * trace_type.itemsize)
values = np.frombuffer(stored, dtype=trace_type)["values"]
blocks = []
for first in range(0, stacked, block):
    rows, columns = np.nonzero(tapered[first : first + block])
    blocks.append((first, rows, columns, index[first + rows, columns], weights[first + rows, columns]))


def add_shot():
    global count
    with open(gather_file, "r+b", buffering=0) as file:
        start = (count - stacked) * trace_type.itemsize
        newest["file_number"] += 1
        file.seek(count * trace_type.itemsize)
        if file.write(newest.tobytes()) != trace_type.itemsize:
            sys.exit("the newest trace was not written whole")
        count += 1
        for first, rows, columns, taken, weighed in blocks:
            part = moved[: min(block, stacked - first)]
            at = start + first * trace_type.itemsize
            piece = memoryview(stored)[: len(part) * trace_type.itemsize]
            file.seek(at)
            if file.readinto(piece) != len(piece):
                sys.exit("the stored traces were not read whole")
            np.take(flat, index[first : first + len(part)], out=part)
            part[rows, columns] = flat[taken].astype(np.float64) * weighed
            values[: len(part)] += part
            file.seek(at)
            if file.write(piece) != len(piece):
                sys.exit("the stored traces were not written whole")


print(min(timeit.repeat(add_shot, number=1, repeat=shots)))
