#include "tape/document/record_io.h"

ReadOptions TapeReadOptions(std::function<void(ReadEvent event, int value)> report)
{
    return {.profile = kTapeProgramProfile, .defaultScale = kTapeDefaultScale, .report = std::move(report)};
}

WriteOptions TapeWriteOptions(bool integerSamples, bool startSegYFile)
{
    return {.profile = kTapeProgramProfile, .integerSamples = integerSamples, .startSegYFile = startSegYFile};
}
