"""Prints, as segyio reads them, each trace's coordinate scalar, source X and group X, one trace a line.

Argument: the path of a SEG-Y file.
"""

import sys

import segyio

field = segyio.TraceField
with segyio.open(sys.argv[1], ignore_geometry=True) as file:
    for header in file.header:
        print(header[field.SourceGroupScalar], header[field.SourceX], header[field.GroupX])
