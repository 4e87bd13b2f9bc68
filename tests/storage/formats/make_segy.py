"""Writes a SEG-Y file with segyio, as another system would: IBM floats and a coordinate scalar of -10.

Arguments: the path, then the sample format code (1 IBM floats, 5 IEEE floats).
"""

import sys

import numpy as np
import segyio

path, code = sys.argv[1], int(sys.argv[2])
spec = segyio.spec()
spec.format = code
spec.samples = range(3)
spec.tracecount = 2
with segyio.create(path, spec) as file:
    file.bin.update({segyio.BinField.Interval: 500, segyio.BinField.Traces: 2, segyio.BinField.MeasurementSystem: 1})
    for trace in range(2):
        file.header[trace] = {
            segyio.TraceField.FieldRecord: 41,
            segyio.TraceField.TraceNumber: trace + 1,
            segyio.TraceField.TRACE_SAMPLE_INTERVAL: 500,
            segyio.TraceField.TRACE_SAMPLE_COUNT: 3,
            segyio.TraceField.DelayRecordingTime: 16,
            segyio.TraceField.SourceGroupScalar: -10,
            segyio.TraceField.SourceX: -75,
            segyio.TraceField.GroupX: 125 * trace + 1234,
        }
        file.trace[trace] = np.array([0.5, -2.25, 1000.0 * (trace + 1)], dtype=np.float32)
