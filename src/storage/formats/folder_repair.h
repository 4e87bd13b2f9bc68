#pragma once

// What a start sets right in a folder of records before it saves into it: the files that a write cut off by a kill or
// a power cut left under a temporary name, and the number of the next record, which repeats none that such a run left.
// A repair of a folder of records belongs here, beside these.

#include "storage/formats/format_options.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// What a SEG-Y file whose last record may be torn holds once it has been cut back to its last whole record.
struct SegYCutBack {
    enum class Outcome {
        CutBack,       // it holds `wholeRecords` and nothing after them, on the disk
        NoWholeRecord, // its headers do not say how long a record is, or not one record is whole
        NotCutBack,    // its whole records are there, but so is what follows them
        Unreadable,    // it could not be opened or read, and is as it was found
    };
    Outcome outcome = Outcome::NoWholeRecord;
    int wholeRecords = 0;
    std::optional<int> lastFileNumber; // the field record number of the last whole record
    std::error_code error;             // why it could not be read, or not cut back
};
SegYCutBack CutBackToWholeSegYRecords(const std::filesystem::path& path);

// What a write that was cut off, by a kill or a power cut, left in a folder under a temporary name.
struct InterruptedWrite {
    std::string found; // the temporary file's name
    int wholeRecords = 0;
    std::string named; // what the whole records are now called; empty when there were none, and the file is gone
    bool kept = false; // it could be neither named nor removed, or not cut back, and stays as it was found
    std::optional<int> lastFileNumber; // of the last whole record that it holds, under whichever name
    std::error_code unreadable;        // the file could not be read, and is kept
};

// Cuts a SEG-Y file back to its last whole record and gives it a free name; removes what holds no whole record, and
// keeps what cannot be read. In the order of the temporary names. Called while no record is being saved into the
// folder. A folder that cannot be read to its end is set right as far as it was read, and `unread` says why the rest
// was not; one that is not there holds nothing.
std::vector<InterruptedWrite> RecoverInterruptedWrites(std::string_view folder, const FormatProfile& profile,
                                                       std::error_code& unread);
// "12.sgy.partial: cut back to 3 whole records, now 12.sgy", for the operator.
std::string DescribeInterruptedWrite(const InterruptedWrite& write);

// The number that the next record takes after a run that was cut off, which may have saved records whose numbers it
// did not keep: past the last record of every leftover, and past every number from `next` on that the folder holds a
// record of already (a file of it in any record format, or a record of its newest SEG-Y file). `next` otherwise.
int NumberPastRecords(std::string_view folder, int next, int increment, std::span<const InterruptedWrite> leftovers);
