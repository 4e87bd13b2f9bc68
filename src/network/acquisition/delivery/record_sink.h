#pragma once

#include "model/record/data_element_pool.h"

// Where a finished record goes to be saved. The storage side implements it; the hold carries both storage bits, and
// the saver keeps it until the record is written (or has failed to be), so the element stays in use until then. The
// saver, not the caller, marks the record saved, once it is.
class RecordSink {
public:
    virtual ~RecordSink() = default;

    // Queues the record; does not wait for the disk or the tape. False when it could not be queued, which the saver
    // has told the operator.
    [[nodiscard]] virtual bool SaveRecord(RecordHold record, int fileNumber) = 0;
};
