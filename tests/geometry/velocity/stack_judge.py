"""Judges a gather of constant-velocity stacks against NumPy's own stack of the same shot.

Arguments: the folder that holds shot.f32 (channels x samples), gather.f32 (velocities x samples) and shape.txt
("channels samples interval_s delay_s base_interval_m taper_ms start_velocity increment velocities"). Prints, per
gather trace, its RMS difference from NumPy's stack as a share of that stack's RMS; then the velocity at which NumPy's
stack is strongest at the time given as the second argument. Exits 1 when a trace differs by more than 1 %.
"""
import sys
from pathlib import Path

import numpy as np

folder = Path(sys.argv[1])
at_time = float(sys.argv[2])
values = (folder / "shape.txt").read_text().split()
channels, samples = int(values[0]), int(values[1])
interval, delay, base, taper_ms, start, increment = map(float, values[2:8])
velocities = int(values[8])
shot = np.fromfile(folder / "shot.f32", dtype=np.float32).reshape(channels, samples).astype(np.float64)
gather = np.fromfile(folder / "gather.f32", dtype=np.float32).reshape(velocities, samples).astype(np.float64)

t0 = np.arange(samples) * interval
offsets = np.arange(channels) * base
taper = np.trunc(taper_ms * 1e-3 / interval)
worst = 0.0
strongest = []
for k in range(velocities):
    v = start + k * increment
    t = np.sqrt(t0[None, :] ** 2 + (offsets[:, None] / v) ** 2)
    source = np.trunc((t - delay) / interval + 0.5)
    valid = (source >= 1) & (source < samples)
    index = np.where(valid, source, 0).astype(int)
    picked = np.take_along_axis(shot, index, axis=1) * valid
    if taper > 0:
        picked *= np.where(source > samples - taper, (samples - source) / taper, 1.0)
    picked[0] = shot[0]  # no offset, no moveout
    stack = picked.mean(axis=0)
    rms = np.sqrt(np.mean(stack**2))
    difference = np.sqrt(np.mean((gather[k] - stack) ** 2)) / rms if rms > 0 else 0.0
    worst = max(worst, difference)
    strongest.append(abs(stack[int(round((at_time - delay) / interval))]))
print(f"{worst:.6f}")
print(f"{start + int(np.argmax(strongest)) * increment:.3f}")
sys.exit(0 if worst <= 0.01 else 1)
