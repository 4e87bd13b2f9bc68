#pragma once

// How the tape program reads and writes records with the shared record-file code: its own profile, and the descaling
// factor for files that carry none.

#include "storage/formats/format_options.h"

#include <optional>

inline constexpr float kTapeDefaultScale = 0.00085831f; // millivolts per count

// The options of every read; `report` also sees each event.
ReadOptions TapeReadOptions(std::function<void(ReadEvent event, int value)> report = {});

WriteOptions TapeWriteOptions(bool integerSamples, bool startSegYFile = false);

// The last event of a read, kept as it passes.
struct ReadOutcome {
    IoStatus status = kIoOk;
    ReadEvent last = ReadEvent::Done;

    bool Ok() const { return status == kIoOk; }
    // The read ran off the recorded data: the end of a tape, or past the last record of a SEG-Y file.
    bool AtEndOfData() const { return last == ReadEvent::EndOfData || status == kNoFurtherRecord; }
};
