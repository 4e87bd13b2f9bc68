"""Judges the files that the tape program's transfers write, by the formats' public standards and segyio.

Usage: judge_records.py FILE RECORDS CHANNELS. The file holds RECORDS records of CHANNELS traces of 1000 samples at
0.5 ms, trace k being 1000 (k + 1) sin(2 pi (10 + k) t) counts; integer samples are rounded. A failed assertion is a
failed test.
"""

import struct
import sys

import numpy as np
import segyio

SAMPLES = 1000
INTERVAL = 0.0005


def signal(trace):
    """As the records hold it: computed in double, kept as float."""
    t = np.arange(SAMPLES) * INTERVAL
    return (1000.0 * (trace + 1) * np.sin(2 * np.pi * (10 + trace) * t)).astype(np.float32).astype(np.float64)


def assert_samples(found, trace, integer):
    expected = signal(trace)
    if integer:  # rounded half away from zero
        np.testing.assert_array_equal(found, np.where(expected >= 0, np.floor(expected + 0.5), np.ceil(expected - 0.5)))
    else:
        np.testing.assert_allclose(found, expected, rtol=0, atol=4e-6 * 1000.0 * (trace + 1))


def check_segy(path, records, channels):
    with segyio.open(path, ignore_geometry=True) as file:
        assert file.tracecount == records * channels, file.tracecount
        assert file.bin[segyio.BinField.Interval] == 500
        integer = file.bin[segyio.BinField.Format] == 2
        for index in range(file.tracecount):
            assert_samples(file.trace[index], index % channels, integer)


def check_seg2(path, records, channels):
    data = open(path, "rb").read()
    block_id, revision, pointer_bytes, traces = struct.unpack_from("<4H", data)
    assert (block_id, records, traces) == (0x3A55, 1, channels), (block_id, traces)
    for trace, at in enumerate(struct.unpack_from("<%dI" % channels, data, 32)):
        block_id, size, data_size, samples, code = struct.unpack_from("<HHIIB", data, at)
        assert block_id == 0x4422 and samples == SAMPLES and code in (2, 4), (block_id, samples, code)
        kind = "<%di" % samples if code == 2 else "<%df" % samples
        assert_samples(np.array(struct.unpack_from(kind, data, at + size)), trace, code == 2)


if __name__ == "__main__":
    path, records, channels = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    (check_segy if path.lower().endswith(".sgy") else check_seg2)(path, records, channels)
