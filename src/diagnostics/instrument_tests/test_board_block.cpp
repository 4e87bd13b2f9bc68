#include "diagnostics/instrument_tests/test_board_block.h"

#include <cmath>

Bytes TestBoardBlock::Encode() const
{
    ByteWriter out;
    out.Write(outputDriveMask).Write(inputMask).Write(constant).Write(driveMask).Write(signalType).Write(amplitude);
    out.Write(sweep1).Write(frequency).Write(sweep3).Write(sweep4).Write(sweep5);
    out.Write(startAtTrigger).Write(startNow).Write(outputDrive);
    return out.Release();
}

std::int32_t PulseSignalType(double sampleIntervalNs)
{
    if (sampleIntervalNs < 25000)
        return TestBoardBlock::kFirstPulse;
    return TestBoardBlock::kFirstPulse + static_cast<std::int32_t>(std::log2(sampleIntervalNs / 31250) + 0.5);
}
