"""Prints the one core that this process is held to, or -1 when it may run on more or when a numeric library may start
threads of its own."""
import os

cores = os.sched_getaffinity(0)
threads = [os.environ.get(name) for name in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS")]
print(next(iter(cores)) if len(cores) == 1 and threads == ["1", "1", "1"] else -1)
