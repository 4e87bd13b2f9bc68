#include "support/frame/fake_frame.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

using testing::Each;
using testing::ElementsAre;

TEST(ShotRecord, AChannelWithoutAShotReadsAsZerosWhateverItsBufferHolds)
{
    const auto record = MakeTestRecord(3, 100);
    record->m_ChannelFlags[0] = 0;
    record->m_StackCounts[1] = 0;
    for (const int trace : {0, 1}) {
        EXPECT_THAT(TraceOf(*record, trace), Each(0.0f));
        EXPECT_NE(record->TraceBuffer(trace)[7], 0.0f) << "reading through a const record changes nothing";
        EXPECT_EQ(record->GetTraceData(trace)[7], 0.0f);
    }
    EXPECT_EQ(record->GetTraceData(2)[7], TestSignal(2, 7));
    EXPECT_THROW(record->GetTraceData(3), std::out_of_range);
}

TEST(ShotRecord, ACopyHasTheSamplesAndNothingOfWhatTheDestinationHeld)
{
    const auto source = MakeTestRecord(3, 600);
    source->m_nFileNumber = 17;
    source->m_ReceiverLocations[2] = 12.5f;
    source->SetInUseFlags(InUse::kDiskSaver);
    const auto copy = MakeTestRecord(5, 100);

    ASSERT_TRUE(source->CopyTo(*copy));
    EXPECT_EQ(TraceOf(*copy, 2), TraceOf(*source, 2));
    EXPECT_EQ(copy->m_nFileNumber, 17);
    EXPECT_EQ(copy->m_ReceiverLocations[2], 12.5f);
    EXPECT_EQ(copy->GetInUseFlags(), 0u);
    EXPECT_THAT(copy->m_ChannelFlags, ElementsAre(1, 1, 1, 0, 0)) << "buffers never shrink";

    ASSERT_TRUE(copy->CopyAllChannelsFrom(*source, 7));
    EXPECT_EQ(TraceOf(*copy, 1), TraceOf(*source, 1));
    EXPECT_TRUE(copy->IsSeismicChannel(6));
    EXPECT_THAT(TraceOf(*copy, 6), Each(0.0f));
}

TEST(ShotRecord, AFailedAllocationIsReportedAndLeavesNoBuffers)
{
    FakeFrame frame;
    const auto record = MakeTestRecord(3, 100);
    EXPECT_FALSE(record->AllocateBuffers(std::numeric_limits<int>::max(), 3));
    EXPECT_THAT(frame.Boxes(), ElementsAre("UNABLE TO ALLOCATE MEMORY FOR SEISMIC DATA"));
    EXPECT_EQ(record->AllocatedChannels(), 0);
    EXPECT_FALSE(record->HasData());
}

TEST(ShotRecord, StateTexts)
{
    const auto record = MakeTestRecord(2, 10);
    record->m_nFileNumber = 12;
    record->m_processingState = ProcessingState::Correlated;
    EXPECT_EQ(record->GetDataStateText(), "UNSAVED CORRELATED DATA");
    record->SetDataState(DataState::ReadFromTape);
    EXPECT_EQ(record->GetDataStateText(), "READ FROM FILE 12.SGD");
    record->SetDataState(StateAfterSaving(record->GetDataState()));
    EXPECT_EQ(record->GetDataState(), DataState::SavedAfterTapeRead);
    EXPECT_EQ(record->GetDataStateText(), "SAVED AS FILE 12.SGD (CORRELATED DATA) ");
    record->SetDataState(DataState::MemoryClear);
    EXPECT_EQ(record->GetDataStateText(), "MEMORY CLEAR (FROZEN CHANNELS CONTAIN DATA)");
    record->ResetChannelArrays();
    EXPECT_EQ(record->GetDataStateText(), "MEMORY CLEAR");
    EXPECT_EQ(record->GetDataStateText(2), "INTERMEDIATE STACKED DATA IN ACQUISITION BOARD");
}

TEST(ShotRecord, TimeAndFrequencyAxes)
{
    const auto record = MakeTestRecord(1, 1000, 1'000'000, [](int, int sample) { return -1.0f * sample; });
    record->m_nDelayMs = -100;
    EXPECT_EQ(record->TimeToSample(-5), 0);
    EXPECT_EQ(record->TimeToSample(0.0005), 101);
    EXPECT_EQ(record->TimeToSample(1e30), 1000);
    for (int sample = 0; sample <= 1000; ++sample)
        ASSERT_EQ(record->TimeToSample(record->SampleToTime(sample)), sample);
    EXPECT_EQ(record->SampleToTime(-1), -1000);
    EXPECT_EQ(record->SampleToTime(1001), 1000);
    EXPECT_EQ(record->GetPeakInTimeWindow(0, 0.1f, 0), 199);

    float start = 0.5f, end = 9;
    int first = 0;
    EXPECT_EQ(record->ClipTimeWindow(start, end, first), 400);
    EXPECT_EQ(first, 600);
    EXPECT_FLOAT_EQ(end, 0.899f);
    start = 1, end = 2;
    EXPECT_EQ(record->ClipTimeWindow(start, end, first), 0);

    start = 125, end = 9000;
    EXPECT_EQ(record->ClipFrequencyWindow(start, end, first), 384);
    EXPECT_EQ(first, 128);
    EXPECT_EQ(record->GetFftLength(1025), 1024);

    record->m_nSampleIntervalNs = 20833;
    EXPECT_DOUBLE_EQ(record->GetRecordLengthSec(), 1000 / 48000.0);
}
