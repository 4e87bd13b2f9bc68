#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/shot/record_setup.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

using testing::Each;
using testing::ElementsAre;

namespace {

struct RecordSetup : testing::Test {
    RecordSetup()
    {
        system.m_nNumChannels = 6;
        params.m_nRecordLen = 100;
    }

    template <class T>
    std::vector<T> Used(const std::vector<T>& column) const
    {
        return {column.begin(), column.begin() + record->m_nChannels};
    }

    CInitInfo system;
    CParams params;
    std::unique_ptr<CSeisData> record = MakeTestRecord(6, 100);
};

} // namespace

TEST_F(RecordSetup, ClearingRebuildsTheChannelTableAndKeepsFrozenStacks)
{
    using enum ChannelMode;
    params.m_iChanlMode = {Data, Aux, Pilot, Inactive, Invalid, Wacker};
    params.m_iFreeze[1] = true;
    params.m_nSRateNdx = 0;
    params.m_nRecordLen = 5000;
    ClearRecord(*record, params, system);

    EXPECT_THAT(Used(record->m_ChannelNumbers), ElementsAre(1, 2, 3, 6));
    EXPECT_THAT(Used(record->m_ChannelFlags), ElementsAre(0x1, 0x3, 0x5, 0x11));
    EXPECT_THAT(Used(record->m_StackCounts), ElementsAre(0, 1, 0, 0));
    EXPECT_EQ(record->m_nSampleIntervalNs, 20833);
    EXPECT_EQ(record->m_nSamples, 128) << "no more than the buffers hold";
    EXPECT_TRUE(record->IsEmpty());
}

TEST_F(RecordSetup, ARecordThatIsBeingSavedKeepsItsLayout)
{
    params.m_iChanlMode[0] = ChannelMode::Inactive;
    record->SetInUseFlags(InUse::kTapeSaver);
    setDefaultParams(*record, params, system);
    RemapChannels(*record, params, system);
    EXPECT_THAT(Used(record->m_ChannelNumbers), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(record->GetTraceData(0)[5], TestSignal(0, 5));
}

TEST_F(RecordSetup, TracesFollowTheirChannelsInBothDirectionsAtOnce)
{
    using enum ChannelMode;
    record->m_StackCounts = {1, 2, 3, 4, 5, 6};
    params.m_iChanlMode = {Data, Data, Inactive, Inactive, Data, Data};
    RemapChannels(*record, params, system);
    params.m_iChanlMode = {Inactive, Data, Data, Data, Data, Data};
    RemapChannels(*record, params, system);

    EXPECT_THAT(Used(record->m_ChannelNumbers), ElementsAre(2, 3, 4, 5, 6));
    EXPECT_THAT(Used(record->m_StackCounts), ElementsAre(2, 0, 0, 5, 6));
    for (const int channel : {2, 5, 6})
        EXPECT_EQ(record->GetChannelTrace(channel - 1)[5], TestSignal(channel - 1, 5));
    EXPECT_THAT(TraceOf(*record, 1), Each(0.0f));
}
