#pragma once

#include "model/record/seis_data.h"
#include "storage/formats/format_options.h"

// Thrown by a reader to end the read. It does not leave this library.
struct ReadFailure {
    std::string message; // for the operator, unless empty
    IoStatus status = kBadFormat;
    ReadEvent event = ReadEvent::Failed;
};

// "Reached end of data" where the status says so, else `format` filled with the status.
ReadFailure TapeFailure(IoStatus status, const char* format);

// One record on its way out of one source.
struct ReadJob {
    // Locks the record, which a tape search before it should not, and forgets all of its contents that a file might not
    // replace.
    void BeginRecord();
    // Makes room for counts that come from a file or a tape, and sets the sample count. Counts that the record or the
    // source cannot hold are refused before anything is allocated.
    void SizeRecord(int traces, std::int64_t samples);
    // The record takes the first two filters that have a frequency.
    void TakeFilters(std::initializer_list<CFilt> filters);
    // The samples of a trace whose header has been read.
    std::span<float> Samples(int trace) const { return record.TraceBuffer(trace).first(record.m_nSamples); }
    // Counts the trace into the record.
    void TraceDone(int trace, int traces);

    void Report(ReadEvent event, int value = 0) const;
    // Tells the operator and the caller.
    void Announce(const ReadFailure& failure) const;

    CSeisData& record;
    const ReadOptions& options;
    std::optional<std::uint64_t> sourceSize = {}; // in bytes, when the source is a file
    std::unique_lock<std::recursive_mutex> lock = {};
};

// Fills the whole buffer, or says why not: kBadFormat when the source has too few bytes.
[[nodiscard]] IoStatus ReadWholeBlock(BlockSource& source, std::span<std::uint8_t> buffer);
