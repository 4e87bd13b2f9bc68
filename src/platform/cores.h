#pragma once

// The processor cores that the calling thread may run on: those of its affinity mask, which `taskset` or a
// container's limit narrows, rather than all the machine has. Thread pools are sized by it. At least 1.
int UsableCores();
