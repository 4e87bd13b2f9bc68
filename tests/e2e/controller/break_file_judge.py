"""Reads a break file by its columns: prints the worst distance in ms between its picks and the first arrivals over
5 m of 500 m/s on 1800 m/s, for geophones 2 m apart from 0 m and a shot at -2 m, and how many stations it holds."""
import sys

import numpy as np

lines = open(sys.argv[1], encoding="cp1252").read().split("\n")
count = int(lines[2][4:7])
stations = lines[4 : 4 + count]
channels = np.array([int(line[1:4]) for line in stations])
locations = np.array([float(line[11:18]) for line in stations])
picks = np.array([float(line[25:].split()[0]) for line in stations])
offsets = (channels - 1) * 2.0 + 2.0
expected = 1e3 * np.minimum(offsets / 500.0, 0.01921 + offsets / 1800.0)
print(np.max(np.abs(picks - expected)), count, np.ptp(locations))
