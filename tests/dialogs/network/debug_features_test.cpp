#include "core/logging/debug_switches.h"
#include "core/settings/registry.h"
#include "dialogs/network/debug_features_dlg.h"
#include "support/dialogs/dialog_driver.h"

#include <QListWidget>
#include <gmock/gmock.h>

namespace {

QListWidgetItem& Line(DialogDriver& ui, const std::string& list, const std::string& text)
{
    auto& widget = ui.Find<QListWidget>(list);
    const auto found = widget.findItems(QString::fromStdString(text), Qt::MatchExactly);
    if (found.isEmpty())
        throw std::runtime_error("No line \"" + text + "\" in " + list);
    return *found.front();
}

unsigned StoredBoardBits(const char* kind, const char* group)
{
    unsigned bits = 0;
    RegQueryUINT(std::string("Debug/Capture Addresses/") + kind, group, bits, true);
    return bits;
}

} // namespace

TEST(DebugFeatures, TheCaptureFiltersTakeEffectAtApplyAndAreStoredByTheFeaturesDialog)
{
    for (int board = 0; board < 40; ++board)
        SetBoardCaptureTargets(0, board, {true, true});
    SetHexDumpLength(88);
    CDebugFeaturesDlg features({40, 2});
    DialogDriver ui(features);
    ui.Screenshot("debug_features");
    EXPECT_EQ(ui.Items("items").front(), "Show Console Window");
    Line(ui, "items", "Log All Packets").setCheckState(Qt::Checked);

    ui.OnDialog([](DialogDriver& capture) {
        capture.Screenshot("capture_filters");
        EXPECT_EQ(capture.Items("boards").size(), 2u * 42u);
        Line(capture, "boards", "Log Segment  1 Quarvel  2").setCheckState(Qt::Unchecked);
        Line(capture, "boards", "Display Segment  2 Quarvel  1").setCheckState(Qt::Unchecked);
        capture.Type("maxBytes", "1513");
        EXPECT_THAT(capture.Refusal(), testing::HasSubstr("1512"));
        capture.Type("maxBytes", "40");
        EXPECT_TRUE(capture.Ok());
    });
    ui.Click("captureFilters");
    // In force at once; stored only by this dialog.
    EXPECT_FALSE(BoardCaptureTargets(0, 1).log);
    EXPECT_TRUE(BoardCaptureTargets(0, 1).display);
    EXPECT_FALSE(BoardCaptureTargets(1, 0).display);
    EXPECT_EQ(HexDumpLength(), 40);
    EXPECT_EQ(StoredBoardBits("Log", "L01 B001-032"), 0u);

    ASSERT_TRUE(ui.Ok());
    EXPECT_TRUE(DebugTargets(DebugTrace::PacketLevel3).log);
    EXPECT_EQ(StoredBoardBits("Log", "L01 B001-032"), ~0u & ~2u);
    // Boards 41 to 64 do not exist, and their bits stay set.
    EXPECT_EQ(StoredBoardBits("Log", "L01 B033-064"), ~0u);
    EXPECT_EQ(StoredBoardBits("Display", "L02 B001-032"), ~0u & ~1u);
    EXPECT_EQ(GetRegSectionInt("Debug", "LogPacketLevel3", 0), 1);
}

TEST(DebugFeatures, UncheckAllStopsEveryDumpAlsoOfBoardsOutsideTheLayout)
{
    CCaptureDlg capture({3});
    DialogDriver ui(capture);
    ui.Click("uncheckAll");
    for (const char* list : {"fields", "boards", "commands"})
        for (int row = 0; row < ui.Find<QListWidget>(list).count(); ++row)
            ASSERT_EQ(ui.Find<QListWidget>(list).item(row)->checkState(), Qt::Unchecked) << list << row;
    ASSERT_TRUE(ui.Ok());
    EXPECT_FALSE(CaptureTargets(CaptureField::OtherQuarvels));
    EXPECT_FALSE(BoardCaptureTargets(0, 2));
    EXPECT_FALSE(CommandCaptureTargets("VQ_ACQPARAM_ARM_CMD"));
}
