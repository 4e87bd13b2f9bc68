#include "acquisition_rig.h"

#include "core/logging/error_log.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "support/harness/tools.h"

#include <fmt/printf.h>
#include <gmock/gmock.h>

using namespace testing;

namespace {

std::string ErrorLogText()
{
    const auto bytes = ReadWholeFile(ResolvePath(GetErrorLogPath())).value_or(Bytes{});
    return std::string(bytes.begin(), bytes.end());
}

int Occurrences(const std::string& text, std::string_view what)
{
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

struct SilentBoardCase {
    const char* name;
    int withheldShots;
    bool requestLost;
    int channels;
    bool incomplete;
};

class SilentBoard : public TestWithParam<SilentBoardCase> {};

// The second board keeps its data to itself: the worker asks once more, and then makes the record of what came. Asked
// again, the boards after it send their parts a second time, after the shot is complete.
TEST_P(SilentBoard, GetsOneRequestToSendAgain)
{
    const SilentBoardCase& test = GetParam();
    AcquisitionRig rig("--line 4 --running --signal encoded");
    ASSERT_TRUE(rig.Start());
    rig.system.boards.Command(fmt::format("set 1 2 withheld-shots {}", test.withheldShots));
    if (test.requestLost)
        rig.system.boards.Command("lose-command 1 23 1");
    ASSERT_TRUE(rig.Shoot());

    const auto record = rig.shotWindow.WaitFor(1);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channels, test.channels);
    const std::string log = ErrorLogText();
    EXPECT_EQ(Occurrences(log, "TRYING TO GET DATA ONE MORE TIME"), 1);
    const auto incomplete = Occurrences(log, "INCOMPLETE DATA ON FILE 1 - TIMEOUT ERROR\n");
    EXPECT_EQ(incomplete, test.incomplete ? 1 : 0);
    if (test.incomplete) {
        EXPECT_THAT(rig.frame.LogLines(), Contains(HasSubstr("** INCOMPLETE DATA ON FILE 1 - TIMEOUT ERROR")));
    }
    // The shot is counted once its line and record are out.
    EXPECT_TRUE(Eventually([&] { return rig.peripherals.badShots == 1; })) << rig.peripherals.badShots;

    // The next shot is whole, and is not taken for the rest of the last one.
    ASSERT_TRUE(rig.Shoot());
    const auto next = rig.shotWindow.WaitFor(2);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->fileNumber, 2);
    EXPECT_EQ(next->channels, 32);
    for (int trace = 0; trace < next->channels; ++trace)
        EXPECT_EQ(next->traces[trace][3], 2.0f) << "trace " << trace << " of the second shot";
    EXPECT_EQ(Occurrences(ErrorLogText(), "MatchTime"), 0);
    EXPECT_EQ(rig.shotWindow.Count(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentBoard,
                         Values(SilentBoardCase{"SendsWhenAskedAgain", 1, false, 32, false},
                                SilentBoardCase{"StaysSilent", 2, false, 24, true},
                                SilentBoardCase{"NeverHearsTheRequest", 1, true, 24, true}),
                         [](const auto& info) { return std::string(info.param.name); });

bool SurveyLogHas(FakeFrame& frame, std::string_view text)
{
    const std::vector<std::string> lines = frame.LogLines();
    return std::ranges::any_of(lines, [&](const std::string& line) { return line.find(text) != line.npos; });
}

struct BadHeaderCase {
    const char* name;
    std::size_t word; // of the header's fixed part
    std::uint32_t value;
    const char* logged;
};

class BadHeader : public TestWithParam<BadHeaderCase> {};

// A board whose header does not fit what it can hold has the shot abandoned, with a line in the survey log; the next
// shot is whole again.
TEST_P(BadHeader, AbandonsTheShotWithALine)
{
    const BadHeaderCase& test = GetParam();
    AcquisitionRig rig("--line 3 --running --signal encoded --instant --no-noise-monitor");
    ASSERT_TRUE(rig.Start());
    const auto tamper = [&](bool on) {
        rig.system.boards.With([&](sim::BoardSystem& boards) {
            boards.LineAt(1).tamper = [on, &test](sim::Packet& packet) {
                if (on && packet.code == sim::Code::ShotHeader && packet.board == 2) {
                    const std::size_t at = Transfer::kHeaderSize + 4 * test.word;
                    for (int i = 0; i < 4; ++i)
                        packet.data[at + i] = static_cast<std::uint8_t>(test.value >> 8 * i);
                }
                return true;
            };
            return 0;
        });
    };
    tamper(true);
    ASSERT_TRUE(rig.Shoot());
    EXPECT_TRUE(Eventually([&] { return SurveyLogHas(rig.frame, test.logged); })) << test.logged;
    EXPECT_EQ(rig.shotWindow.Count(), 0u);
    // The shot is counted once its line and record are out.
    EXPECT_TRUE(Eventually([&] { return rig.peripherals.badShots == 1; })) << rig.peripherals.badShots;

    tamper(false);
    ASSERT_TRUE(rig.WaitUntilReady());
    ASSERT_TRUE(rig.Shoot());
    const auto record = rig.shotWindow.WaitFor(1);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channels, 24);
    EXPECT_EQ(std::ranges::count(rig.InUse(), 0u), rig.pool.Size() - 1) << "no element left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadHeader,
                         Values(BadHeaderCase{"MoreTracesThanChannels", 0, 9, "Acq unit 2 reports 9 traces"},
                                BadHeaderCase{"NoSampleRate", 5, 0, "Acq unit 2 reports a sample rate of 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The record has the survey's length whatever one board sends: shorter traces are padded with zeros, a surplus is cut,
// and the log names the board. A board that sends more than its memory here holds keeps the traces that arrived.
TEST(ShotAssembly, ARecordHasTheSurveysLengthWhateverOneBoardSends)
{
    const struct {
        int sent;
        int whole; // of the board's eight traces
        std::vector<const char*> logged;
    } cases[] = {
        {300, 8, {"Acq unit 2 sent 300 samples a trace instead of 512 - padded with zeros"}},
        {900, 8, {"Acq unit 2 sent 900 samples a trace instead of 512 - cut"}},
        {70'000, 8, {"Acq unit 2 sent 70000 samples a trace instead of 512 - cut"}},
        {100'000,
         6,
         {"Acq unit 2 sent 100000 samples a trace instead of 512 - cut",
          "Acq unit 2 sent more than its memory holds - 2 of its traces are zeros"}},
    };
    for (const auto& c : cases) {
        AcquisitionRig rig("--line 3 --running --signal encoded --instant --no-noise-monitor");
        ASSERT_TRUE(rig.Start());
        rig.system.boards.Command(fmt::sprintf("set 1 2 trace-length %d", c.sent));
        ASSERT_TRUE(rig.Shoot());
        const auto record = rig.shotWindow.WaitFor(1);
        ASSERT_TRUE(record) << c.sent;
        ASSERT_EQ(record->samples, 512);
        const int kept = std::min(c.sent, 512);
        for (int trace = 8; trace < 16; ++trace) {
            const std::span<const float> samples = record->traces[trace];
            EXPECT_EQ(samples[kept - 1] != 0.0f, trace < 8 + c.whole) << c.sent << " trace " << trace;
            EXPECT_THAT(samples.subspan(trace < 8 + c.whole ? kept : 0), Each(0.0f)) << c.sent << " trace " << trace;
        }
        EXPECT_NE(record->traces[0][511], 0.0f);
        EXPECT_NE(record->traces[16][511], 0.0f);
        for (const char* line : c.logged)
            EXPECT_TRUE(SurveyLogHas(rig.frame, line)) << line;
    }
}

TEST(ShotSeries, HundredShotsCarryNothingStaleAndLeakNoElement)
{
    AcquisitionRig rig("--line 2 --running --signal encoded --instant --no-noise-monitor");
    ASSERT_TRUE(rig.Start());
    for (int shot = 1; shot <= 100; ++shot) {
        ASSERT_TRUE(rig.Shoot()) << "shot " << shot;
        const auto record = rig.shotWindow.WaitFor(shot);
        ASSERT_TRUE(record) << "shot " << shot;
        ASSERT_EQ(record->fileNumber, shot);
        ASSERT_EQ(record->channels, 16);
        for (int trace = 0; trace < record->channels; ++trace)
            ASSERT_EQ(record->traces[trace][3], static_cast<float>(shot)) << "shot " << shot << " trace " << trace;
        // The shot window may have the record before the saver does; the saver's hold is let go once it has it.
        ASSERT_TRUE(Eventually([&] { return std::ssize(rig.saver.Saved()) == shot; })) << "shot " << shot;
        rig.saver.ReleaseAll();
    }
    EXPECT_THAT(rig.saver.Saved(), SizeIs(100));
    // Only the last record stays marked as the previous one, once the hand-off and the window have let go of theirs.
    std::vector<std::uint32_t> bits;
    EXPECT_TRUE(Eventually([&] {
        bits = rig.InUse();
        return std::ranges::count(bits, InUse::kPreviousStack) == 1 &&
               std::ranges::count(bits, 0u) == std::ssize(bits) - 1;
    })) << testing::PrintToString(bits);
    EXPECT_EQ(Occurrences(ErrorLogText(), "INCOMPLETE"), 0);
}

} // namespace
