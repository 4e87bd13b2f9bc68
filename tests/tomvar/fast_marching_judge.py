"""Reads velocities (float32, row by row), the grid and a source; prints the first-arrival time of every node.

Usage: fast_marching_judge.py VELOCITIES NX NZ H SOURCE_X SOURCE_Z TIMES
"""
import sys

import numpy as np
import skfmm

velocities, nx, nz, h, source_x, source_z, times = sys.argv[1:]
nx, nz, h, source_x, source_z = int(nx), int(nz), float(h), float(source_x), float(source_z)
velocity = np.fromfile(velocities, dtype=np.float32).astype(float).reshape(nz, nx)

# The front starts as a small circle round the source, which the wave takes radius / velocity to reach.
radius = 0.5 * h
z, x = np.mgrid[0:nz, 0:nx] * h
front = np.hypot(x - source_x, z - source_z) - radius
row, column = int(round(source_z / h)), int(round(source_x / h))
time = skfmm.travel_time(front, velocity, dx=h, order=2) + radius / velocity[row, column]
time.astype(np.float32).tofile(times)
