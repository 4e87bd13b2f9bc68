#include "acquisition_rig.h"
#include "diagnostics/line_test/line_match.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

using namespace testing;

namespace {

// The interactive line test's record: 1024 samples at 250 us from 10 ms before the trigger.
constexpr int kSamples = 1024;
constexpr int kChannels = 24;
constexpr int kOddGeophone = 7;
constexpr int kOpen = 20;

} // namespace

// Boards in the phone test step every line at the trigger, so the line test's judgement sees each line's answer: the
// open line is named, and of a spread of 14 Hz geophones only the 10 Hz one strays far enough to be marked.
TEST(LineTestRecord, ThePhoneTestGivesEachLineItsOwnAnswer)
{
    AcquisitionRig rig{"--line 3 --running --noise 0 --instant --no-noise-monitor"};
    ASSERT_TRUE(rig.system.FindBoards());
    CParams& live = rig.params.Live();
    live.m_nClateMode = StackMode::Replace;
    live.m_nRecordLen = live.m_nAcqLen = kSamples;
    live.m_nDelay = -10;
    rig.params.Publish();
    ASSERT_TRUE(rig.Begin());
    for (int board = 1; board <= 3; ++board)
        rig.system.boards.Command(fmt::format("channel 1 {} all geophone 14,0.6,375,0.28,11", board));
    rig.system.boards.Command(fmt::format("channel 1 1 {} geophone 10,0.6,375,0.28,11", kOddGeophone));
    rig.system.boards.Command(fmt::format("channel 1 3 {} open", kOpen - 16));
    ASSERT_TRUE(rig.acquisition->Commands().RunLineTest(-1, -1));

    LineMatch match(kChannels);
    // 2 ms after the record's start, and 4 to 20 ms, as the window reads them.
    const LineMatch::Times times{.start = 48, .probes = {56, 72, 88, 104, 120}};
    for (int shot = 1; shot <= LineMatch::kHistory; ++shot) {
        ASSERT_TRUE(rig.Shoot());
        const auto record = rig.shotWindow.WaitFor(shot);
        rig.saver.ReleaseAll();
        ASSERT_TRUE(record && record->channels == kChannels && record->samples == kSamples) << shot;
        std::vector<LineMatch::Trace> traces;
        for (int trace = 0; trace < kChannels; ++trace)
            traces.push_back({record->channelNumbers[trace], record->traces[trace]});
        match.Process(traces, times);
    }
    ASSERT_FALSE(match.AllOpen());
    ASSERT_EQ(match.Results().size(), std::size_t{kChannels});
    // The line test window marks a row whose MATCH or its deviation passes 100, or whose NOISE or its deviation 10.
    for (const LineMatch::Result& r : match.Results()) {
        EXPECT_EQ(r.connected, r.channel != kOpen) << r.channel;
        if (!r.connected)
            continue;
        const bool marked = r.match > 100 || r.devMatch > 100 || r.noise > 10 || r.devNoise > 10;
        EXPECT_EQ(marked, r.channel == kOddGeophone) << "channel " << r.channel << ": " << r.match << ", " << r.devMatch
                                                     << ", " << r.noise << ", " << r.devNoise;
    }
}
