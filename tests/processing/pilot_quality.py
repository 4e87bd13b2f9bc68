"""Prints the pilot quality of the one-second test sweep in a record of 2.5 s."""
import numpy as np

t = np.arange(1000) / 1000
sweep = np.sin(2 * np.pi * (10 + 55 * t) * t)
trace = np.correlate(np.pad(sweep, (0, 1499)), sweep, "valid")
peak = np.abs(trace).max()

windows = np.lib.stride_tricks.sliding_window_view(np.pad(trace, (5, 0), "reflect"), 11)
tail = trace[np.argmax(np.mean(windows**8, axis=1) ** (1 / 8) <= 0.05 * peak) :]
print(peak / np.mean(tail**12) ** (1 / 12) / 4.31663958)
