#pragma once

#include "model/record/seis_data.h"
#include "platform/bytes.h"

// Takes the values of one SEG-2 file's string entries into a record. A value that makes no sense is passed over.
class Seg2StringParser {
public:
    static constexpr int kFileDescriptor = -1;

    Seg2StringParser(CSeisData& record, std::string lineTerminator)
        : m_record(record), m_lineTerminator(std::move(lineTerminator))
    {}

    // The string area of the descriptor of a trace, or of the file.
    void ParseSeg2Strings(ByteSpan area, int trace);

private:
    using Value = std::string_view;
    enum class Scope { Anywhere, AnyTrace, FirstTrace };
    struct Keyword {
        std::string_view name;
        void (Seg2StringParser::*handler)(Value) = nullptr;
        Scope scope = Scope::AnyTrace;
    };
    static std::span<const Keyword> Keywords();

    void AcquisitionDate(Value value);
    void AcquisitionTime(Value value);
    void SerialString(Value value);
    void Units(Value value);
    void ChannelNumber(Value value);
    void Delay(Value value);
    void DescalingFactor(Value value);
    void FixedGain(Value value);
    template <FilterType type>
    void Filter(Value value);
    void LineId(Value value);
    void ReceiverLocation(Value value);
    void SampleInterval(Value value);
    void Skew(Value value);
    void SourceLocation(Value value);
    void Stack(Value value);
    void TraceType(Value value);
    void Note(Value value);
    void TraceNote(Value value);
    void FileNote(Value value);

    CSeisData& m_record;
    std::string m_lineTerminator;
    int m_trace = kFileDescriptor;
    std::size_t m_filtersTaken = 0;
};
