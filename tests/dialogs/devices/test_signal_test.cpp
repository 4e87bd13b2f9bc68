#include "dialogs/devices/test_signal_dlg.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "support/dialogs/dialog_driver.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

struct Sent {
    TestSignal signal;
    int line;
    int board;
};

// Reads a block back field by field, as a board would.
TestSignal Decode(ByteSpan block)
{
    ByteReader in(block);
    TestSignal signal;
    // All zeros put the test board back to normal.
    const std::int32_t channels = std::ranges::all_of(block, [](std::uint8_t byte) { return byte == 0; }) ? 0 : 255;
    EXPECT_EQ(in.Read<std::int32_t>(), 0);
    EXPECT_EQ(in.Read<std::int32_t>(), channels);
    in.Read<std::int32_t>();
    EXPECT_EQ(in.Read<std::int32_t>(), channels);
    signal.signalType = in.Read<std::int32_t>();
    signal.amplitude = in.Read<float>();
    signal.sweepType = in.Read<std::int32_t>();
    signal.startFrequency = in.Read<float>();
    signal.stopFrequency = in.Read<float>();
    signal.frequencyIncrement = in.Read<float>();
    signal.incrementRateMs = in.Read<std::int32_t>();
    signal.startAtTrigger = in.Read<std::int32_t>() != 0;
    signal.startNow = in.Read<std::int32_t>() != 0;
    EXPECT_EQ(in.Read<std::int32_t>(), 0);
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(block.size(), 56u);
    return signal;
}

struct Rig {
    Rig()
    {
        config.m_nNumQuarvelLines = 1;
        config.m_Lines[0].m_nNumQuarvels = 3;
    }

    TestBoardSender Sender()
    {
        return [this](ByteSpan block, int line, int board) {
            sent.push_back({Decode(block), line, board});
            return true;
        };
    }

    CParams params;
    CInitInfo config;
    std::vector<Sent> sent;
};

TEST(TestSignal, EachBoardGetsItsMultipleAndTheNextDialogOpensWithWhatWasApplied)
{
    Rig rig;
    {
        CGenerateTestSignalDlg dialog(rig.params, rig.config, rig.Sender());
        DialogDriver ui(dialog);
        ui.Screenshot("test_signal");
        EXPECT_EQ(ui.Text("signalType"), "OSCILLATOR    NO FILTER");
        ui.Type("startFrequency", "10");
        ui.SetChecked("startFrequencyTimesBoard");
        ui.Click("applySignal");
        ui.Cancel();
    }
    ASSERT_EQ(rig.sent.size(), 3u);
    for (int board = 0; board < 3; ++board) {
        EXPECT_EQ(std::pair(rig.sent[board].line, rig.sent[board].board), std::pair(0, board));
        EXPECT_FLOAT_EQ(rig.sent[board].signal.startFrequency, 10.0f * (board + 1));
        EXPECT_FLOAT_EQ(rig.sent[board].signal.stopFrequency, 1000);
    }

    rig.sent.clear();
    CGenerateTestSignalDlg again(rig.params, rig.config, rig.Sender());
    DialogDriver ui(again);
    EXPECT_TRUE(ui.IsChecked("startFrequencyTimesBoard"));
    ui.Type("stopFrequency", "900");
    ui.Click("stopSignal");
    ASSERT_EQ(rig.sent.size(), 1u);
    const TestSignal& stopped = rig.sent[0].signal;
    EXPECT_EQ(std::pair(rig.sent[0].line, rig.sent[0].board), std::pair(-1, -1));
    EXPECT_EQ(std::tuple(stopped.signalType, stopped.sweepType, stopped.amplitude, stopped.startFrequency),
              std::tuple(0, 0, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(stopped.stopFrequency, 900);
    EXPECT_TRUE(stopped.startAtTrigger);

    ui.Click("resetTestBoard");
    EXPECT_EQ(rig.sent.back().signal.stopFrequency, 0);
    ui.Cancel();
}

TEST(TestSignal, ThePulsesFollowTheSampleRate)
{
    EXPECT_EQ(TestSignalTypes(48000)[1], "PULSE   10.416 us");
    EXPECT_EQ(TestSignalTypes(4000)[1], "PULSE   15.625 us");
    EXPECT_EQ(TestSignalTypes(48000).back(), "OSCILLATOR 480HZ FILTER");
    EXPECT_EQ(TestSignalTypes(4000).size(), 16u);
    EXPECT_EQ(TestSignalTypes(4000)[TestSignal::kOscillatorNoFilter], "OSCILLATOR    NO FILTER");
}

// Without a network driver the buttons reach no board, and the dialog stays open; what was applied is remembered all
// the same, so the next dialog, with its driver, opens with it and sends nothing of its own.
TEST(TestSignal, WithoutANetworkDriverTheSignalIsRememberedAndNothingSent)
{
    Rig rig;
    {
        CGenerateTestSignalDlg dialog(rig.params, rig.config, {});
        DialogDriver ui(dialog);
        ui.Type("startFrequency", "25");
        ui.Click("applySignal");
        ui.Click("stopSignal");
        ui.Click("resetTestBoard");
        EXPECT_TRUE(ui.IsOpen());
        ui.Cancel();
    }
    CGenerateTestSignalDlg again(rig.params, rig.config, rig.Sender());
    DialogDriver ui(again);
    EXPECT_EQ(ui.Text("startFrequency"), "25");
    EXPECT_TRUE(rig.sent.empty());
    ui.Click("applySignal");
    EXPECT_FALSE(rig.sent.empty()) << "the same buttons reach the boards once there is a driver";
    ui.Cancel();
}

} // namespace
