"""Judges a correlated record of the sweep and its echoes.

Reads a text file: the echoes as lag (samples) and strength pairs on the first line, the pilot that the boards
correlated with on the second, and a correlated trace on each further line. Each trace must be the correlation of the
echoes of that pilot with the pilot, scaled by the pilot's peak over its energy. Prints the worst departure relative to
the pilot's peak and exits 1 when it exceeds 1 %.
"""
import sys

import numpy as np

with open(sys.argv[1]) as source:
    lines = [np.array(line.split(), dtype=float) for line in source]
echoes = lines[0].reshape(-1, 2)
pilot = lines[1]
worst = 0.0
for trace in lines[2:]:
    arriving = np.zeros(len(trace) + len(pilot))
    for lag, strength in echoes:
        lag = int(lag)
        arriving[lag : lag + len(pilot)] += strength * pilot[: len(arriving) - lag]
    expected = np.correlate(arriving, pilot, "valid")[: len(trace)]
    expected *= np.abs(pilot).max() / np.dot(pilot, pilot)
    worst = max(worst, np.abs(expected - trace).max() / np.abs(pilot).max())
print(f"worst departure {worst:.2e} of the pilot's peak")
sys.exit(0 if worst < 0.01 else 1)
