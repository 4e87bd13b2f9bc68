#!/usr/bin/env python3
"""Designs the acquisition filters of the simulated boards and writes their files: make_filters.py FOLDER

docs/acquisition-filters.md describes the files and the meaning of the nine coefficients.
"""

import cmath
import math
import struct
import sys
from pathlib import Path

SAMPLE_INTERVALS_NS = [20833, 31250, 62500, 125000, 250000, 500000, 1000000, 2000000, 4000000, 8000000, 16000000]

LOW_CUTS_HZ = [10, 15, 25, 35, 50, 70, 100, 140, 200, 280, 400]
NOTCHES_HZ = [50, 60, 150, 180]
HIGH_CUTS_HZ = [16, 32, 64, 125, 250, 500, 1000]

SLOPE_DB_PER_OCTAVE = 24
BUTTERWORTH_Q = [1 / (2 * math.cos(math.pi / 8)), 1 / (2 * math.cos(3 * math.pi / 8))]
NOTCH_Q = 10

HIGHEST_FREQUENCY = 0.45  # of the sample rate
CUT_TOLERANCE_DB = 0.2
NOTCH_DEPTH_DB = 30

PASS_THROUGH = [1.0] + [0.0] * 8


def single(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def poles(omega, q):
    """The denominator of a second-order section by the bilinear transform, as the boards will hold it.

    The corner frequency hangs on the small sum 1 + a1 + a2, so a2 makes up for the rounding of a1.
    """
    alpha = math.sin(omega) / (2 * q)
    a1 = -2 * math.cos(omega) / (1 + alpha)
    a2 = (1 - alpha) / (1 + alpha)
    return [single(a1), single(a1 + a2 - single(a1))]


def magnitude(c, omega):
    z = cmath.exp(-1j * omega)
    zeros1, poles1, zeros2, poles2 = (1 + c[i] * z + c[i + 1] * z * z for i in (1, 3, 5, 7))
    return abs(c[0] * zeros1 * zeros2 / (poles1 * poles2))


def with_unit_gain(sections, omega):
    return [single(1 / magnitude([1.0] + sections, omega))] + sections


def butterworth(omega, zeros, pass_band):
    c = with_unit_gain([value for q in BUTTERWORTH_Q for value in zeros + poles(omega, q)], pass_band)
    error_db = 20 * math.log10(magnitude(c, omega) * math.sqrt(2))
    return c if abs(error_db) <= CUT_TOLERANCE_DB else None


def low_cut(omega):
    return butterworth(omega, [-2.0, 1.0], math.pi)


def high_cut(omega):
    return butterworth(omega, [2.0, 1.0], 0)


def notch(omega):
    c = with_unit_gain([single(-2 * math.cos(omega)), 1.0] + poles(omega, NOTCH_Q) + [0.0] * 4, math.pi)
    return c if magnitude(c, omega) <= 10 ** (-NOTCH_DEPTH_DB / 20) else None


def at_every_rate(design, hertz):
    """The coefficients by sample rate; None where the rate is too low, or single precision too coarse."""
    fractions = (hertz * interval * 1e-9 for interval in SAMPLE_INTERVALS_NS)
    return [design(2 * math.pi * f) if f <= HIGHEST_FREQUENCY else None for f in fractions]


def catalogue():
    yield "out.pq_", "FILTER OUT", [PASS_THROUGH] * len(SAMPLE_INTERVALS_NS)
    for hertz in LOW_CUTS_HZ:
        yield f"low{hertz}.pq_", f"LOW_CUT_FILTER {hertz} {SLOPE_DB_PER_OCTAVE}", at_every_rate(low_cut, hertz)
    for hertz in NOTCHES_HZ:
        yield f"notch{hertz}.pq_", f"NOTCH_FREQUENCY {hertz}", at_every_rate(notch, hertz)
    for hertz in HIGH_CUTS_HZ:
        yield f"high{hertz}.pq_", f"HIGH_CUT_FILTER {hertz} {SLOPE_DB_PER_OCTAVE}", at_every_rate(high_cut, hertz)


def main(folder):
    folder.mkdir(parents=True, exist_ok=True)
    master = b""
    for file_name, name, by_rate in catalogue():
        valid = [c is not None for c in by_rate]
        coefficients = [value for c in by_rate for value in c or PASS_THROUGH]
        (folder / file_name).write_bytes(struct.pack("<40s11i99f", name.encode(), *valid, *coefficients))
        master += struct.pack("100s", file_name.encode())
    (folder / "iir_mast.pq_").write_bytes(master)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(Path(sys.argv[1]))
