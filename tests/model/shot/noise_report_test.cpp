#include "model/params/params.h"
#include "model/shot/noise_report.h"
#include "support/frame/fake_frame.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::StartsWith;

namespace {

struct NoiseReport : testing::Test {
    NoiseReport()
    {
        params.m_fHydroPhoneSensitivityMilliVoltPerMicroBar = 2;
        params.m_fNoiseRmsEndTime = 10;
        params.m_bDisplayNoiseToLogFile = true;
    }

    // Channel n has an RMS of n microbar, on a large offset.
    static std::unique_ptr<CSeisData> MakeNoise(int channels)
    {
        auto record = MakeTestRecord(channels, 1001, 1'000'000, [](int trace, int sample) {
            return 8e6f + (sample == 1000 ? 0 : sample % 2 == 0 ? 4 : -4) * (trace + 1.0f);
        });
        std::ranges::fill(record->m_ScaleFactors, 0.5f);
        return record;
    }

    FakeFrame frame;
    CParams params;
};

} // namespace

TEST_F(NoiseReport, ANoiseTestOfManyChannelsIsLoggedWhole)
{
    const auto record = MakeNoise(100);
    record->m_bNoiseTest = true;
    record->m_nFileNumber = 7;
    EXPECT_TRUE(record->SetLocalTime(2021, 3, 4, 5, 6, 7));
    record->m_nTimeStampMs = 89;
    params.m_LogFileName = "C:\\Surveys\\north.2021.log";
    WriteNoiseTestReport(*record, 7, params);

    const auto lines = frame.LogLines();
    ASSERT_EQ(lines.size(), 5u + 13 * 8);
    EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 7),
                ElementsAre("Noise Test (File Number: 7)\n", "Survey: north\n", "Line Number: -1\n",
                            "Date: 03/04/2021\n", "Time: 05:06:07.08\n", "|" + std::string(108, '-') + "|\n",
                            StartsWith("|Channel     |     1     |     2     |")));
    EXPECT_THAT(lines[8], StartsWith("|Preamp (dB) |    24     |"));
    EXPECT_EQ(lines[106], "|Noise (\265bar)|  97.000   |  98.000   |  99.000   |  100.000  |\n");
    EXPECT_NEAR(record->m_lfAverageNoise, 101, 1e-4);
}

TEST_F(NoiseReport, AShotListsItsShownChannelsAboveTheThreshold)
{
    const auto record = MakeNoise(24);
    params.m_uiNoiseMaxChannel = 18;
    params.m_fNoisePeakThresholdInMicroBar = 9.5f;
    WriteNoiseTestReport(*record, 12, params);
    EXPECT_THAT(frame.LogLines(),
                ElementsAre("--- Peak RMS in \265bar for file 12:\n", StartsWith("--- Ch10= 10.000, Ch11= 11.000, "),
                            "--- Ch17= 17.000, Ch18= 18.000\n"));
    EXPECT_NEAR(record->m_lfAverageNoise, 9.5, 1e-5);
    EXPECT_NEAR(record->m_lfLargestNoise, 18, 1e-5);
    EXPECT_NEAR(record->GetChannelNoiseLevel(23), 48, 1e-5);
}

TEST_F(NoiseReport, NothingToMeasureGivesZero)
{
    const auto record = MakeNoise(4);
    params.m_uiNoiseMinChannel = 5;
    WriteNoiseTestReport(*record, 1, params);
    EXPECT_EQ(record->m_lfAverageNoise, 0);

    params.m_uiNoiseMinChannel = 1;
    params.m_fNoiseRmsStartTime = 20;
    WriteNoiseTestReport(*record, 1, params);
    EXPECT_EQ(record->GetChannelNoiseLevel(0), 0);
    EXPECT_THAT(frame.LogLines(), testing::IsEmpty());
}

TEST_F(NoiseReport, TheLowCutKeepsSwellOutOfTheLevel)
{
    const auto record =
        MakeTestRecord(1, 4000, 1'000'000, [](int, int sample) { return 1e5f * std::sin(0.01f * sample); });
    WriteNoiseTestReport(*record, 1, params);
    const float unfiltered = record->GetChannelNoiseLevel(0);
    params.m_fNoiseLowCutFilter = 30;
    WriteNoiseTestReport(*record, 1, params);
    EXPECT_LT(record->GetChannelNoiseLevel(0), unfiltered / 100);
}
