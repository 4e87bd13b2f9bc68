#pragma once

#include "model/record/seis_data.h"
#include "storage/formats/format_options.h"

// A record as it stood when a write began. The samples are not copied: the saver's in-use bit keeps them as they are.
struct RecordSnapshot : RecordHeader, ChannelTable {
    explicit RecordSnapshot(const CSeisData& record);

    std::vector<std::span<const float>> m_Traces;
};

// One record on its way into one sink.
struct WriteJob {
    WriteJob(const CSeisData& source, int number, const WriteOptions& withOptions)
        : record(source), fileNumber(number), options(withOptions), profile(withOptions.profile)
    {}

    // Writes a block and counts its bytes. After a failure nothing more is written, and result.status says why.
    bool Put(BlockSink& sink, ByteSpan block);
    // Blocks that follow each other, in one write where the sink runs them together.
    bool PutAll(BlockSink& sink, std::span<const ByteSpan> blocks);
    bool Check(IoStatus status);
    void ReportTracesWritten(int traces) const;

    const RecordSnapshot record;
    const int fileNumber;
    const WriteOptions& options;
    const FormatProfile& profile;
    WriteResult result;
};

// How many traces of so many bytes go to the sink in one write: about a megabyte's worth to a file, so that a record
// takes few calls; one at a time to a tape, which keeps each block apart and names the trace that failed.
int TracesPerWrite(const BlockSink& sink, std::size_t traceBytes);

// The higher of two low cuts, the lower of two high cuts or notches; 0 when the record has no filter of the type.
int EffectiveFrequency(const RecordHeader& record, FilterType type);
