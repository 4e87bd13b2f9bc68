#pragma once

// What a start sets right in a folder of records before it saves into it: the files that a write cut off by a kill or
// a power cut left under a temporary name, and the number of the next record, which repeats none that such a run left.
// A repair of a folder of records belongs here, beside these.

#include "storage/formats/format_options.h"

#include <cstdint>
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

// The field record numbers that a record file holds: those of a SEG-Y file's whole records, read from their trace
// headers, or the number in the name of a SEG-2 or SEG-D file, which holds one record ("12.dat", "12a.dat", "a12.dat"
// hold 12). A SEG-Y file that cannot be read to its last whole record may hold more: as many as its size leaves room
// for, from the number in its name on, `increment` apart. A file under a temporary name is a record file only when it
// is a SEG-Y file, which may hold the records of an append.
struct NumberSpan {
    std::int64_t first = 0;
    std::int64_t last = 0;
};
struct RecordFileNumbers {
    std::optional<int> highest; // of those read
    // What a file that could not be read may hold besides; nothing when its name holds no number.
    std::optional<NumberSpan> mayHold;
    std::error_code unreadable; // why it could not be read to its last whole record
};
bool IsRecordFileName(const std::filesystem::path& name);
RecordFileNumbers NumbersOfRecordFile(const std::filesystem::path& file, int increment);
// What a record file that could not be read for `why` may hold.
RecordFileNumbers NumbersOfUnreadRecordFile(const std::filesystem::path& file, int increment, std::error_code why);

// The number that the next record takes after a run that was cut off, which may have saved records whose numbers it
// did not keep: past every number that a record file of the folder holds or may hold (a leftover that could not be
// read is not read again), in steps of `increment` from `next`; `next` when none is as high. A field record number is
// 32 bits: past them, a number that leaves no room for the one after it is refused, and `next` is given.
struct NextRecordNumber {
    int next = 0;
    bool refused = false;
    std::int64_t highest = 0; // the highest number that a file holds or may hold, when one is `next` or above
    // The files whose numbers are not all known, and a listing of the folder that ended early, and why, for the
    // operator.
    std::vector<std::string> notes;
};
NextRecordNumber NumberPastRecords(std::string_view folder, int next, int increment,
                                   std::span<const InterruptedWrite> leftovers);
