#pragma once

// Makes a tape ready to take a transfer's files: blank, overwritten from its start, or appended to behind its data.
// The operator is asked; the questions wait for the answer, from any thread.

#include "storage/scsi/tape_commands.h"

class CTapeDrv;

// True when the tape stands where the first file goes. `output` is the format that will be written.
bool PrepareDestinationTape(CTapeDrv& drive, TapeFormat output);
