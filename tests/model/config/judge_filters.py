"""Checks a folder of stand-in filter files against SciPy's designs, and prints what they hold."""

import sys
from pathlib import Path

import numpy as np
from scipy import signal

INTERVALS_NS = [20833] + [31250 << i for i in range(10)]
FILTER_FILE = np.dtype([("name", "S40"), ("valid", "<i4", 11), ("c", "<f4", (11, 9))])


def reference(keyword, hertz, rate):
    if keyword == "NOTCH_FREQUENCY":
        # Its width is a tenth of the frequency before the bilinear transform.
        omega = 2 * rate * np.tan(np.pi * hertz / rate)
        return signal.tf2sos(*signal.bilinear([1, 0, omega**2], [1, omega / 10, omega**2], rate))
    return signal.butter(4, hertz, "highpass" if keyword == "LOW_CUT_FILTER" else "lowpass", fs=rate, output="sos")


def check(name, rate, c):
    keyword, hertz = name.split()[0], int(name.split()[1])
    sections = np.array([[1, c[1], c[2], 1, c[3], c[4]], [1, c[5], c[6], 1, c[7], c[8]]], dtype=float)
    assert all(abs(np.roots(s[3:])).max(initial=0) < 1 for s in sections), f"{name} is unstable at {rate} Hz"
    at = np.geomspace(hertz / 20, rate / 2, 400)
    got = c[0] * signal.sosfreqz(sections, at, fs=rate)[1]
    wanted = signal.sosfreqz(reference(keyword, hertz, rate), at, fs=rate)[1]
    assert abs(abs(got) - abs(wanted)).max() < 0.02, f"{name} misses its design at {rate} Hz"


folder = Path(sys.argv[1])
for file_name in np.fromfile(folder / "iir_mast.pq_", "S100"):
    entry = np.fromfile(folder / file_name.decode(), FILTER_FILE)[0]
    name = entry["name"].decode()
    for interval, valid, c in zip(INTERVALS_NS, entry["valid"], entry["c"]):
        print(name, interval, valid, *(f"{value:.9e}" for value in c))
        if valid and name != "FILTER OUT":
            check(name, 1e9 / interval, c)
