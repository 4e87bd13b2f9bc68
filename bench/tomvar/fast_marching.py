"""Prints the seconds that scikit-fmm takes for the travel-time field of tomvar_bench.cpp."""
import timeit

import numpy as np
import skfmm

velocity = np.full((31, 100), 2000.0)
velocity[:5] = 500
front = np.ones_like(velocity)
front[0, 1] = 0
print(min(timeit.repeat(lambda: skfmm.travel_time(front, velocity, order=1), number=1, repeat=200)))
