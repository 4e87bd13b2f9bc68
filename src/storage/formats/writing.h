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
    bool Check(IoStatus status);
    void ReportTracesWritten(int traces) const;

    const RecordSnapshot record;
    const int fileNumber;
    const WriteOptions& options;
    const FormatProfile& profile;
    WriteResult result;
};

// The higher of two low cuts, the lower of two high cuts or notches; 0 when the record has no filter of the type.
int EffectiveFrequency(const RecordHeader& record, FilterType type);
