#include "dialogs/network/network_commands.h"
#include "display/display_windows.h"
#include "geometry/refraction/tomography_runner.h"
#include "platform/file.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"
#include "survey/frame/status_panes.h"
#include "survey_fixture.h"

#include <QMdiArea>
#include <gmock/gmock.h>

using testing::ElementsAre;

// The picks of a spread are read by a controller with its boards; the picker needs a shown record.
TEST(PickingCommands, AreRefusedWithoutBoardsAndPickingWithoutAShownRecord)
{
    struct Case {
        CommandId command;
        bool boards;
        std::string message;
    };
    const Case cases[] = {
        {CommandId::PickBreaks, false, std::string(kNeedsBoards)},
        {CommandId::SolveRefractionWithDelqa, false, std::string(kNeedsBoards)},
        {CommandId::LaunchTomography, false, std::string(kNeedsBoards)},
        {CommandId::PickBreaks, true, "No data to perform first break pick"},
    };
    for (const Case& c : cases) {
        Survey survey;
        if (!c.boards)
            survey.services.boards = nullptr;
        ModalWindows windows;
        survey.frame.Commands().Find(c.command)->run(survey.doc);
        EXPECT_THAT(MessagesSoon(windows), ElementsAre(c.message)) << static_cast<int>(c.command);
    }
}

// A shot that came during the picking would be drawn under the picks of the one shown before.
TEST(PickingCommands, PickBreaksKeepsTheBoardsDisarmedWhileTheOperatorPicks)
{
    Survey survey;
    WindowMailboxes notices;
    DisplayWindows displays(survey.config, survey.params, survey.pool, notices);
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    survey.services.displays = &displays;
    ASSERT_NE(displays.CreateFrame(WindowKind::Shot, area), nullptr);
    const auto shot = MakeTestRecord(24, 512, 1'000'000);
    shot->m_fSourceLocation = -2;
    for (int trace = 0; trace < 24; ++trace)
        shot->m_ReceiverLocations.at(static_cast<std::size_t>(trace)) = 2.0f * static_cast<float>(trace);
    ASSERT_TRUE(shot->CopyTo(survey.pool.At(0)));
    ASSERT_TRUE(notices.Send(WindowKind::Shot, survey.pool, 0, 1));
    survey.doc.ToggleArm();
    survey.boards.Take();

    ModalWindows windows;
    std::optional<bool> armedWhilePicking;
    windows.OnDialog([&](DialogDriver& limits) {
        armedWhilePicking = survey.doc.IsArmed();
        limits.Press(Qt::Key_Escape);
    });
    survey.frame.Commands().Find(CommandId::PickBreaks)->run(survey.doc);
    EXPECT_EQ(armedWhilePicking, false);
    EXPECT_THAT(survey.boards.Take(), ElementsAre("Disarm", "Arm"));
    EXPECT_TRUE(survey.doc.IsArmed());
    displays.DestroyFrames();
    survey.services.displays = nullptr;
}

// While tomvar runs, the trigger mode's pane says so, with a dot more each second.
TEST(PickingCommands, TheStatusBarShowsTheTomographyRunning)
{
    Survey survey;
    const std::string before = ComposeStatus(survey.doc).triggerMode;
    const std::filesystem::path tomvar = TestHome() / "tomvar";
    ASSERT_TRUE(WriteWholeFile(tomvar, AsBytes("#!/bin/sh\nexec sleep 600\n")));
    std::filesystem::permissions(tomvar, std::filesystem::perms::owner_all);
    TomographyRunner runner([](const std::filesystem::path&) { return false; }, [](const std::string&) {});
    survey.services.tomography = &runner;
    runner.Start({tomvar, "/bin/true", TestHome()});
    EXPECT_THAT(ComposeStatus(survey.doc).triggerMode, testing::StartsWith("RUNNING"));
    runner.Stop();
    EXPECT_EQ(ComposeStatus(survey.doc).triggerMode, before);
    survey.services.tomography = nullptr;
}
