#include "acquisition_rig.h"

#include "core/logging/debug_switches.h"
#include "core/logging/error_log.h"
#include "network/acquisition/noise/noise_monitor_driver.h"
#include "network/protocol/vq_commands.h"
#include "network/socket/socket_header.h"
#include "platform/drives.h"
#include "platform/file.h"

#include <gmock/gmock.h>

using namespace std::chrono_literals;

namespace {

int Occurrences(const std::string& text, std::string_view what)
{
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

std::string ErrorLogText()
{
    const auto bytes = ReadWholeFile(ResolvePath(GetErrorLogPath())).value_or(Bytes{});
    return std::string(bytes.begin(), bytes.end());
}

// The controller's frame that tells the boards it is done with their shot.
bool IsRelease(ByteSpan frame)
{
    ByteReader in(frame);
    in.Skip(16); // addresses and length word
    ReadSocketHeader(in);
    const VqHeader header = ReadVqHeader(in);
    return in.Ok() && header.Group() == VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD.group &&
           header.sub == VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD.sub;
}

} // namespace

// For a second and a half after the trigger the controller's frames to line 1 are lost, its acknowledgements among
// them. The boards of that line start their numbering afresh once, and the controller takes their first packet a
// second time then; but not again with every repeat of it, each of which would count as a new trigger, move the
// shot's time and hold the acquisition busy.
TEST(LostAcknowledgements, ABoardsFirstPacketIsTakenAgainOnlyWhenItsLineStartsAfresh)
{
    for (const DebugItem& item : DebugFeatureSwitches().Items())
        DebugFeatureSwitches().SetValue(item.id, item.name == "LogTriggerLevel2");
    ApplyDebugFeatures();
    AcquisitionRig rig("--lines 2 --boards 3 --running --instant --signal encoded", 1);
    // The card's sending is wrapped before the controller's threads send on it.
    std::atomic<Clock::rep> lostFrom = 0, lostUntil = 0;
    rig.system.cards[0].onSend = [&, deliver = rig.system.cards[0].onSend](ByteSpan frame) {
        const Clock::rep now = Clock::Now().time_since_epoch().count();
        if (now < lostFrom || now >= lostUntil)
            deliver(frame);
    };
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(rig.shotWindow.WaitFor(1));
    rig.saver.ReleaseAll();
    ASSERT_TRUE(rig.WaitUntilReady());

    const auto burst = Clock::Now();
    lostFrom = burst.time_since_epoch().count();
    lostUntil = (burst + 1500ms).time_since_epoch().count();
    const std::string before = ErrorLogText();
    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(rig.shotWindow.WaitFor(2));
    const std::string log = ErrorLogText().substr(before.size());
    EXPECT_LE(Occurrences(log, "RX VQ_ACQSHOT_BOARD_TRIGGERED_CMD FROM SEGMENT 1 QUARV 1 "), 2) << log;
    EXPECT_EQ(Occurrences(log, "RX VQ_ACQSHOT_BOARD_TRIGGERED_CMD FROM SEGMENT 2 QUARV 1 "), 1) << log;

    // The next trigger finds the boards idle, well within the controller's wait for them.
    rig.saver.ReleaseAll();
    ASSERT_TRUE(rig.WaitUntilReady(5s));
    ASSERT_TRUE(rig.Shoot());
    EXPECT_TRUE(rig.shotWindow.WaitFor(3));
}

// The cable of a single line loses the controller's release of the boards after a shot. Until they hear it the boards
// hold their record, in case it is asked for again, and the next trigger finds them busy; they only give up after
// twenty seconds or so. The release is repeated until the boards have it.
TEST(LostAcknowledgements, ALostReleaseOfTheBoardsIsSentAgain)
{
    AcquisitionRig rig("--line 3 --running --instant --signal encoded", 1);
    // The card's sending is wrapped before the controller's threads send on it; releases are lost from the first shot.
    std::atomic<bool> shooting = false;
    std::atomic<int> releasesLost = 0;
    rig.system.cards[0].onSend = [&, deliver = rig.system.cards[0].onSend](ByteSpan frame) {
        if (shooting && IsRelease(frame) && releasesLost < 1) {
            ++releasesLost;
            return;
        }
        deliver(frame);
    };
    ASSERT_TRUE(rig.Start());
    shooting = true;
    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(rig.shotWindow.WaitFor(1));
    EXPECT_EQ(releasesLost, 1);
    // Well within the controller's wait for busy boards.
    EXPECT_TRUE(rig.WaitUntilReady(5s));
}
