"""Prints the seconds that segyio takes to read a SEG-Y file's traces, or to write them to a new file that is then
left as a record's file is: flushed, renamed, and its folder flushed.

Usage: segyio_times.py read|write FILE
"""

import itertools
import os
import sys
import timeit

import segyio

path = sys.argv[2]
runs = itertools.count()


def read():
    with segyio.open(path, ignore_geometry=True) as file:
        return file.trace.raw[:]


traces = read()


def write():
    spec = segyio.spec()
    spec.format, spec.tracecount, spec.samples = 1, len(traces), range(traces.shape[1])
    copy = f"{path}.{next(runs)}"
    partial = f"{copy}.partial"
    with segyio.create(partial, spec) as file:
        for index, trace in enumerate(traces):
            file.header[index] = {segyio.TraceField.TraceNumber: index + 1}
            file.trace[index] = trace
    with open(partial, "rb") as file:
        os.fdatasync(file.fileno())
    os.rename(partial, copy)
    folder = os.open(os.path.dirname(os.path.abspath(copy)), os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(folder)
    finally:
        os.close(folder)


print(min(timeit.repeat({"read": read, "write": write}[sys.argv[1]], number=1, repeat=5)))
