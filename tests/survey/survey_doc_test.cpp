#include "core/operator/frame_messages.h"
#include "core/settings/registry.h"
#include "display/display_windows.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/params/params.h"
#include "model/params/side_logs.h"
#include "model/record/data_element_pool.h"
#include "network/slave_driver.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/mailbox.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/tools.h"
#include "support/network/fake_cards.h"
#include "survey/current_record.h"
#include "survey/frame/main_frame.h"
#include "survey/frame/status_panes.h"
#include "survey/log_doc.h"
#include "survey/survey_files.h"
#include "widgets/common/startup_progress_dlg.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <set>
#include <sstream>
#include <thread>

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class FakeBoards : public BoardCommands {
public:
    bool Arm(bool arm, bool& boardBusy) override
    {
        arms.push_back(arm);
        boardBusy = busy;
        return answers;
    }
    bool ManualTrigger() override { return ++triggers, answers; }
    bool ClearAcqMemory() override { return ++clears, answers; }
    bool SetKillChannels() override { return answers; }
    bool SetCalibrationMode() override { return answers; }
    bool SetAcqs() override { return answers; }
    bool SetActiveChanls() override { return answers; }
    bool SetFreezeChanls() override { return answers; }
    bool SetPreampGains() override { return answers; }
    bool SetNoiseSuppression() override { return answers; }
    bool SetTriggerHoldoff() override { return answers; }
    bool SetTriggerSensitivity() override { return answers; }
    bool SetMasterTrigger() override { return answers; }
    bool SetAutoArm() override { return answers; }
    bool IsAcquiring() const override { return acquiring; }
    bool IsReady() const override { return ready; }
    bool IsNoiseMonitorSettled(bool) const override { return true; }
    AcquisitionActivity Activity() const override { return activity.value_or(BoardCommands::Activity()); }
    void SettleNoiseMonitor(NoiseMonitorState from, NoiseMonitorState to) override
    {
        if (activity && activity->state == from)
            activity->state = to;
    }

    bool answers = true;
    std::optional<AcquisitionActivity> activity;
    bool busy = false;
    bool acquiring = false;
    bool ready = true;
    std::vector<bool> arms;
    int triggers = 0;
    int clears = 0;
};

class FakeSaver : public RecordSaver {
public:
    bool SaveRecord(RecordHold record, int fileNumber) override
    {
        files.push_back(fileNumber);
        if (keep)
            held.push_back(std::move(record));
        return accepts;
    }
    void ApplyStorageSettings(const CParams&) override {}
    int GetPendingJobCount() const override { return pending; }

    bool accepts = true;
    int pending = 0;
    bool keep = false; // as a saver that is still writing
    std::vector<int> files;
    std::vector<RecordHold> held;
};

// The survey on the GUI thread, with its frame, the pool and boards that answer at once.
class SurveyTest : public testing::Test {
protected:
    SurveyTest()
    {
        ServeMessagesInEventLoop();
        EXPECT_TRUE(pool.CreateElements(3, 256, 8));
        frame.SetServices(&services);
        doc = std::make_unique<CLogDoc>(services, frame);
        EXPECT_TRUE(doc->Log().Open("C:\\test.log", SurveyLog::Mode::Overwrite));
        frame.SetSurvey(doc.get());
        CParams& p = doc->Params();
        p.m_bSaveToDisk = true;
        p.m_nNextFileNum = 10;
        p.m_nFileIncr = 2;
    }
    ~SurveyTest() override
    {
        saver.held.clear();
        doc.reset();
        frame.SetServices(nullptr);
    }

    // An acquired record, now current.
    CSeisData& Acquired(int index)
    {
        CSeisData& record = pool.At(index);
        record.SetDataState(DataState::Unsaved);
        record.m_fileType = doc->Params().m_fileType;
        record.m_nChannels = 1;
        record.m_StackCounts.at(0) = 1;
        doc->Params().m_iCurDataNdx = index;
        return record;
    }

    // Lets the posted log lines and commands arrive.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < doc->Log().LineCount(); ++i)
            lines.push_back(doc->Log().LineText(i));
        return lines;
    }

    CInitInfo config;
    LiveParams params;
    SideLogs sideLogs;
    DataElementPool pool;
    FakeCards cards;
    CSlaveDriver driver{config, cards};
    RunState run;
    FakeBoards boards;
    FakeSaver saver;
    Services services{config, params, sideLogs, pool, driver, run, &boards, &saver};
    CMainFrame frame{config, run};
    std::unique_ptr<CLogDoc> doc;
};

} // namespace

TEST_F(SurveyTest, ASavedRecordTakesTheNextFileNumberAndASecondSaveIsAccepted)
{
    CSeisData& record = Acquired(1);
    record.m_nFileNumber = 3;
    ASSERT_TRUE(SaveCurrentRecord(*doc));
    // The saver marks the record saved as the file, once it is; the survey does not.
    EXPECT_EQ(record.GetDataState(), DataState::Unsaved);
    EXPECT_EQ(record.m_nFileNumber, 3);
    EXPECT_EQ(doc->Params().m_nNextFileNum.Get(), 12);
    ASSERT_TRUE(SaveCurrentRecord(*doc));
    EXPECT_THAT(saver.files, ElementsAre(10, 12));
    Settle();
    EXPECT_THAT(LogLines(), ElementsAre(HasSubstr("File      10"), HasSubstr("File      12")));
}

// A stack whose blows the depth counter read has its depths on a line of their own before its shot line; other records
// have none.
TEST_F(SurveyTest, AStackThatTheCounterReadHasItsDepthsBeforeItsShotLine)
{
    Acquired(0).m_StackDepths = StackDepths{10500, 11000, 10750};
    doc->LogShotRecord(0, 12);
    Acquired(1);
    doc->LogShotRecord(1, 14);
    EXPECT_THAT(LogLines(),
                ElementsAre("File      12 1st stack depth 10.50, last stack depth 11.00, calculated depth 10.75\n",
                            HasSubstr(" File      12 (Stack  1,"), HasSubstr(" File      14 (Stack  1,")));
}

// The shot's line still goes to the log, and the number is free for the next try.
TEST_F(SurveyTest, ASaveThatIsRefusedLeavesTheRecordAndTheNumberAsTheyWere)
{
    saver.accepts = false;
    CSeisData& record = Acquired(1);
    const FileType type = record.m_fileType;
    doc->Params().m_fileType = type == FileType::Seg2 ? FileType::SegY : FileType::Seg2;
    record.SetDataState(DataState::Unsaved);
    EXPECT_FALSE(SaveCurrentRecord(*doc));
    EXPECT_EQ(record.GetDataState(), DataState::Unsaved);
    EXPECT_EQ(record.m_fileType, type);
    EXPECT_EQ(doc->Params().m_nNextFileNum.Get(), 10);
    Settle();
    EXPECT_THAT(LogLines(), ElementsAre(AllOf(HasSubstr("File      10"), HasSubstr("Not Saved"))));
}

TEST_F(SurveyTest, ARecordThatASaverStillHoldsIsChangedOnlyInACopy)
{
    saver.keep = true;
    CSeisData& saved = Acquired(0);
    saved.TraceBuffer(0)[0] = 5.0f;
    ASSERT_TRUE(SaveCurrentRecord(*doc));

    RecordHold copy = HoldCurrentRecordForChange(*doc);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Index(), 0);
    EXPECT_EQ(doc->Params().m_iCurDataNdx, copy.Index());
    EXPECT_EQ(copy->GetDataState(), DataState::Unsaved) << "the saver has not written it yet";

    // With no element free for a copy, the record is left alone.
    copy.Release();
    doc->Params().m_iCurDataNdx = 0;
    RecordHold others[] = {pool.Hold(1, InUse::kShotWindow), pool.Hold(2, InUse::kShotWindow)};
    EXPECT_FALSE(HoldCurrentRecordForChange(*doc));
    EXPECT_EQ(doc->Params().m_iCurDataNdx, 0);
}

// The boards ask for it as they begin a new stack; by the time the GUI gets there the next shot may be current.
TEST_F(SurveyTest, ANewStackClearsOnlyTheRecordThatWasCurrentThen)
{
    CSeisData& previous = Acquired(1);
    CSeisData& next = Acquired(2);
    ClearCurrentDataElementIfStill(*doc, 1);
    EXPECT_EQ(next.GetDataState(), DataState::Unsaved);
    EXPECT_EQ(next.m_StackCounts.at(0), 1);
    ClearCurrentDataElementIfStill(*doc, 2);
    EXPECT_EQ(next.GetDataState(), DataState::MemoryClear);
    EXPECT_EQ(next.m_StackCounts.at(0), 0);
    EXPECT_EQ(previous.GetDataState(), DataState::Unsaved);

    // The next board's trigger finds the record empty already, and leaves it.
    next.m_StackCounts.at(0) = 3;
    ClearCurrentDataElementIfStill(*doc, 2);
    EXPECT_EQ(next.m_StackCounts.at(0), 3);
}

TEST_F(SurveyTest, AFailedArmCountsAsArmedAndIsLogged)
{
    boards.answers = false;
    doc->ToggleArm(std::chrono::milliseconds(100));
    EXPECT_TRUE(doc->IsArmed());
    EXPECT_EQ(ComposeStatus(*doc).acquisition.text, "ARMED");
    EXPECT_THAT(LogLines(), ElementsAre(HasSubstr("*** ARMING FAILED")));

    // The next toggle undoes what the operator asked for.
    doc->ToggleArm(std::chrono::milliseconds(100));
    EXPECT_FALSE(doc->IsArmed());
    EXPECT_THAT(boards.arms, ElementsAre(true, false));
}

// The status bar's word is the boards' state: a manual trigger fires armed boards and never arms disarmed ones.
TEST_F(SurveyTest, AManualTriggerFiresOnlyArmedBoards)
{
    Clock::SetSpeed(100);
    doc->TriggerManualShot();
    Settle();
    EXPECT_EQ(ComposeStatus(*doc).acquisition.text, "DISARMED");
    EXPECT_TRUE(boards.arms.empty());
    EXPECT_EQ(boards.triggers, 0);
    EXPECT_THAT(LogLines(), ElementsAre(HasSubstr("NO SHOT: THE SYSTEM IS DISARMED")));

    doc->ToggleArm(std::chrono::milliseconds(100));
    doc->TriggerManualShot();
    EXPECT_EQ(boards.triggers, 1);
    EXPECT_THAT(boards.arms, ElementsAre(true));
    EXPECT_EQ(ComposeStatus(*doc).acquisition.text, "ARMED");
    EXPECT_THAT(LogLines(), ElementsAre(HasSubstr("NO SHOT: THE SYSTEM IS DISARMED")));

    // A trigger that the boards do not confirm may be a lost shot: the log says so.
    boards.answers = false;
    doc->TriggerManualShot();
    EXPECT_EQ(boards.triggers, 2);
    EXPECT_THAT(LogLines(), ElementsAre(HasSubstr("NO SHOT: THE SYSTEM IS DISARMED"),
                                        HasSubstr("THE BOARDS DID NOT CONFIRM THE TRIGGER")));
    Clock::SetSpeed(1);
}

// The noise test is one uncorrelated shot as long as the record; the mode stays in force afterwards.
TEST_F(SurveyTest, ANoiseTestFiresOneShotInReplaceOnlyModeAndLeavesTheArmingAsItWas)
{
    CParams& p = doc->Params();
    p.m_nClateMode = StackMode::AfterCorrelation;
    p.m_iAcqCorrelationType = CorrelationType::Standard;
    p.m_nStackLim = 4;
    p.m_nRecordLen = 256;
    p.m_nAcqLen = 512;
    p.m_nPilotLen = 256;
    doc->ToggleArm();
    ModalWindows boxes;

    boxes.Answer(BoxAnswer::No);
    EXPECT_FALSE(doc->RunNoiseTest());
    EXPECT_EQ(boards.triggers, 0);
    EXPECT_EQ(p.m_nClateMode, StackMode::AfterCorrelation);

    boards.answers = false;
    boxes.Answer(BoxAnswer::Yes);
    EXPECT_FALSE(doc->RunNoiseTest());
    Settle();
    EXPECT_THAT(boxes.TakeMessages(), testing::Contains("Cannot set acquisition mode to REPLACE ONLY for noise test"));
    EXPECT_EQ(p.m_nAcqLen, 512);
    EXPECT_EQ(p.m_nStackLim, 4);

    boards.answers = true;
    boxes.Answer(BoxAnswer::Yes);
    EXPECT_TRUE(doc->RunNoiseTest());
    EXPECT_EQ(boards.triggers, 1);
    EXPECT_EQ(p.m_nClateMode, StackMode::Replace);
    EXPECT_EQ(p.m_iAcqCorrelationType, CorrelationType::None);
    EXPECT_EQ(p.m_nAcqLen, 256);
    EXPECT_EQ(p.m_nPilotLen, 0);
    EXPECT_EQ(p.m_nStackLim, 1);
    EXPECT_TRUE(p.m_bIsNoiseTest.Get());
    EXPECT_TRUE(doc->IsArmed());
    EXPECT_EQ(boards.arms.back(), true);
    EXPECT_THAT(LogLines(), testing::Contains("Noise Test (File 10)...\n"));
}

TEST_F(SurveyTest, DigitKeysOfBothRowsWorkInTheFrameButNotInADialog)
{
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_1);
    QTest::keyClick(&frame, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_THAT(boards.arms, ElementsAre(true, false));

    QDialog dialog(&frame);
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClick(&dialog, Qt::Key_1);
        QTest::keyClick(&dialog, Qt::Key_T);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(boards.arms.size(), 2u);
    EXPECT_EQ(boards.triggers, 0);
}

// Commands posted by other threads wait while one that talks to the boards waits for them, and run after it.
TEST_F(SurveyTest, APostedCommandWaitsForTheBoardsAndRunsOnceAfterwards)
{
    boards.ready = false;
    QTimer::singleShot(20, [] { PostFrameCommand(CommandId::Disarm); });
    QTimer::singleShot(60, [this] { boards.ready = true; });
    doc->ToggleArm(std::chrono::milliseconds(2000));
    ASSERT_TRUE(doc->IsArmed());
    EXPECT_THAT(boards.arms, ElementsAre(true));
    Settle();
    EXPECT_FALSE(doc->IsArmed());
    EXPECT_THAT(boards.arms, ElementsAre(true, false));
}

TEST_F(SurveyTest, ARestartThatTheOperatorRefusesLeavesTheFlagsAsTheyWere)
{
    WriteRegSectionInt("Program", "UseNewParam", 0);
    ModalWindows boxes;
    boxes.Answer(BoxAnswer::No);
    frame.show();
    frame.RequestRestart(true);
    Settle();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(run.restartAtExit);
    EXPECT_EQ(GetRegSectionInt("Program", "UseNewParam", -1), 0);
    EXPECT_THAT(boxes.TakeMessages(), ElementsAre("Do you wish to terminate survey?"));
}

// The popup of the menu bar, or of another popup, with the given title, brought up to date as when it opens.
QMenu* OpenedPopup(const QList<QAction*>& actions, const QString& title)
{
    for (QAction* action : actions)
        if (action->menu() && action->text() == title) {
            Q_EMIT action->menu()->aboutToShow();
            return action->menu();
        }
    return nullptr;
}

TEST_F(SurveyTest, TheReadTapePopupKeepsItsItemsDisabledWithoutTapeAndTheAuxItemGoesWithoutTheAuxWindow)
{
    ASSERT_EQ(services.tapes, nullptr);
    QMenu* file = OpenedPopup(frame.menuBar()->actions(), "&5 File");
    ASSERT_TRUE(file);
    QMenu* readTape = OpenedPopup(file->actions(), "&5 Read Tape");
    ASSERT_TRUE(readTape);
    ASSERT_EQ(readTape->actions().size(), 5);
    for (const QAction* item : readTape->actions()) {
        EXPECT_TRUE(item->isVisible()) << item->text().toStdString();
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    }

    const auto auxItem = [&] {
        QMenu* display = OpenedPopup(frame.menuBar()->actions(), "&6 Display");
        const QList<QAction*> items = display->actions();
        const auto found = std::ranges::find(items, QString("&7 Aux Parameters"), &QAction::text);
        return found == items.end() ? nullptr : *found;
    };
    for (const bool aux : {false, true}) {
        config.m_bAuxEnable = aux;
        ASSERT_TRUE(auxItem());
        EXPECT_EQ(auxItem()->isVisible(), aux);
    }
}

TEST_F(SurveyTest, TheViewItemHidesAndShowsADataWindowAndRestoreAllShowsItAgain)
{
    WindowMailboxes notices;
    DisplayWindows displays(config, params, pool, notices);
    services.displays = &displays;
    frame.show();
    QMdiSubWindow* shot = displays.CreateFrame(WindowKind::Shot, frame.Area());
    ASSERT_TRUE(shot);
    shot->show();
    frame.Area().setActiveSubWindow(shot);

    frame.RunCommand(CommandId::ViewShot);
    EXPECT_FALSE(shot->isVisible());
    EXPECT_NE(frame.Area().activeSubWindow(), shot);
    EXPECT_FALSE(config.m_Windows.m_bShowShotWnd);

    frame.RunCommand(CommandId::MaximizeShotHotKey);
    frame.RunCommand(CommandId::RestoreAllWindows);
    EXPECT_TRUE(shot->isVisible());
    EXPECT_FALSE(shot->isMaximized());
    EXPECT_TRUE(config.m_Windows.m_bShowShotWnd);

    // Without the window its items are disabled.
    EXPECT_TRUE(frame.IsEnabled(CommandId::ViewShot));
    EXPECT_FALSE(frame.IsEnabled(CommandId::ViewSpectra));
    displays.DestroyFrames();
    services.displays = nullptr;
}

// The shot window and the log window, shown in a frame of 1024 x 768.
struct WindowedSurveyTest : SurveyTest {
    void SetUp() override
    {
        services.displays = &displays;
        frame.resize(1024, 768);
        frame.show();
        shot = displays.CreateFrame(WindowKind::Shot, frame.Area());
        ASSERT_TRUE(shot);
        shot->show();
        frame.ShowLogWindow(true);
        log = frame.LogWindow();
        ASSERT_TRUE(log);
    }
    void TearDown() override
    {
        displays.DestroyFrames();
        services.displays = nullptr;
    }

    WindowMailboxes notices;
    DisplayWindows displays{config, params, pool, notices};
    QMdiSubWindow* shot = nullptr;
    QMdiSubWindow* log = nullptr;
};

TEST_F(WindowedSurveyTest, CascadeKeepsTheDataAndLogWindowsLargeEnoughToRead)
{
    frame.RunCommand(CommandId::Cascade);
    const QSize space = frame.Area().viewport()->size();
    for (const QMdiSubWindow* window : {shot, log}) {
        EXPECT_GT(window->width(), space.width() / 2);
        EXPECT_GT(window->height(), space.height() / 2);
        EXPECT_TRUE(QRect(QPoint(), space).contains(window->geometry()));
    }
    EXPECT_NE(shot->pos(), log->pos());
}

// The windows' names from the bottom up.
std::string StackingOrder(const QMdiArea& area)
{
    QStringList names;
    for (const QMdiSubWindow* window : area.subWindowList(QMdiArea::StackingOrder))
        names.push_back(window->objectName());
    return names.join(' ').toStdString();
}

// Places of a larger screen come back inside the frame, and nothing else moves them.
TEST_F(WindowedSurveyTest, RestoredPlacesAreMovedIntoTheFrameWhereTheyNoLongerFit)
{
    const QRect space(QPoint(), frame.Area().viewport()->size());
    shot->setGeometry(0, 0, 500, 400);
    log->setGeometry(1200, 0, 400, 300);
    frame.FitWindows();
    EXPECT_TRUE(space.contains(log->geometry()));
    EXPECT_EQ(log->size(), QSize(400, 300));
    EXPECT_EQ(shot->geometry(), QRect(0, 0, 500, 400));

    // One over the other, as the operator left them: each is shrunk into the frame, and they keep their order.
    for (QMdiSubWindow* window : {shot, log})
        window->setGeometry(0, 0, 1900, 1100);
    shot->raise();
    frame.FitWindows();
    for (const QMdiSubWindow* window : {shot, log})
        EXPECT_EQ(window->geometry(), space);
    EXPECT_EQ(frame.Area().subWindowList(QMdiArea::StackingOrder).back(), shot);

    // The geometry tool bar, shown at the end of a start, takes its height from them.
    frame.ShowGeometryToolBar(true);
    EXPECT_TRUE(Eventually([&] {
        Settle();
        const QRect smaller(QPoint(), frame.Area().viewport()->size());
        return smaller.height() < space.height() && smaller.contains(shot->geometry()) &&
               smaller.contains(log->geometry());
    }));
}

// Key 0 gives each window shown, maximised or minimised, the place that it had, and leaves them lying as they lay.
TEST_F(WindowedSurveyTest, KeyZeroRestoresEachShownWindowToItsOwnPlace)
{
    QMdiSubWindow* noise = displays.CreateFrame(WindowKind::Noise, frame.Area());
    ASSERT_TRUE(noise);
    const QRect shotPlace(10, 20, 500, 300);
    const QRect logPlace(300, 200, 400, 250);
    const QRect noisePlace(50, 60, 300, 200);
    shot->setGeometry(shotPlace);
    log->setGeometry(logPlace);
    noise->setGeometry(noisePlace);
    noise->hide();
    log->raise();
    log->showMinimized();
    frame.RunCommand(CommandId::MaximizeShotHotKey);
    ASSERT_TRUE(shot->isMaximized());

    frame.RunCommand(CommandId::RestoreVisibleWindows);
    EXPECT_FALSE(shot->isMaximized());
    EXPECT_FALSE(log->isMinimized());
    EXPECT_EQ(shot->geometry(), shotPlace);
    EXPECT_EQ(log->geometry(), logPlace);
    EXPECT_FALSE(noise->isVisible()) << "a hidden window stays hidden";
}

// A window that View hid while it was minimised comes back restored, in its place, and active.
TEST_F(WindowedSurveyTest, ViewShowsAWindowHiddenWhileMinimisedRestoredAndActive)
{
    const QRect place(40, 30, 500, 300);
    shot->setGeometry(place);
    shot->showMinimized();
    frame.RunCommand(CommandId::ViewShot);
    ASSERT_FALSE(shot->isVisible());
    EXPECT_FALSE(config.m_Windows.m_bShowShotWnd);

    frame.RunCommand(CommandId::ViewShot);
    EXPECT_TRUE(shot->isVisible());
    EXPECT_FALSE(shot->isMinimized());
    EXPECT_EQ(shot->geometry(), place);
    EXPECT_EQ(frame.Area().activeSubWindow(), shot);
    EXPECT_TRUE(config.m_Windows.m_bShowShotWnd);
}

// The next start: each window where it was left, minimised or not, hidden only when its View item hid it, and lying
// over the others as it lay.
TEST_F(WindowedSurveyTest, ANewStartGivesEachWindowItsPlaceItsStateAndItsPlaceInTheStack)
{
    const struct {
        WindowKind kind;
        QRect place;
        bool minimised;
    } windows[] = {
        {WindowKind::Shot, QRect(0, 0, 600, 300), false},
        {WindowKind::Noise, QRect(100, 50, 500, 300), false},
        {WindowKind::Spectral, QRect(200, 100, 400, 250), true},
        {WindowKind::Trigger, QRect(300, 150, 300, 200), false},
    };
    for (const auto& window : windows) {
        QMdiSubWindow* made = displays.CreateFrame(window.kind, frame.Area());
        ASSERT_TRUE(made);
        made->show();
        made->setGeometry(window.place);
        if (window.minimised)
            made->showMinimized();
    }
    config.m_Windows.m_bShowSpectraWnd = true;
    config.m_Windows.m_bShowTriggerWnd = false;
    displays.Frame(WindowKind::Trigger)->hide();
    // The shot window on top, the noise window under all others.
    displays.Frame(WindowKind::Noise)->lower();
    shot->raise();
    const std::string stacked = StackingOrder(frame.Area());

    frame.StoreWindowOrder();
    displays.DestroyFrames();
    for (const auto& window : windows)
        displays.CreateFrame(window.kind, frame.Area());
    shot = displays.Frame(WindowKind::Shot);
    // At a start the log window comes last and takes the focus.
    frame.Area().setActiveSubWindow(log);
    frame.RestoreWindowOrder();
    Settle();

    for (const auto& window : windows) {
        const QMdiSubWindow* made = displays.Frame(window.kind);
        EXPECT_EQ(made->isMinimized(), window.minimised) << made->objectName().toStdString();
        if (!window.minimised) {
            EXPECT_EQ(made->geometry(), window.place) << made->objectName().toStdString();
        }
    }
    EXPECT_FALSE(displays.Frame(WindowKind::Trigger)->isVisible());
    EXPECT_TRUE(displays.Frame(WindowKind::Spectral)->isVisible()) << "minimised, not hidden";
    // The minimised window's icon lies along the bottom of the frame, over the others, which lie as they lay.
    EXPECT_EQ(stacked, "NoiseWnd SpectralWnd logWindow TriggerWnd ShotWnd");
    EXPECT_EQ(StackingOrder(frame.Area()), "NoiseWnd logWindow TriggerWnd ShotWnd SpectralWnd");
    EXPECT_EQ(frame.Area().activeSubWindow(), shot);

    frame.RunCommand(CommandId::RestoreVisibleWindows);
    EXPECT_EQ(displays.Frame(WindowKind::Spectral)->geometry(), windows[2].place);
}

// A start that finds no stored places, as after a first day killed before any close, opens the shot window in front
// of the others, where the record saved next is seen. The first start's layout then stores every place at once.
TEST_F(SurveyTest, WithoutStoredPlacesTheShotWindowIsInFrontAndTheFirstLayoutStoresThem)
{
    TheSettings().RemoveKey("WindowsPosition");
    WindowMailboxes notices;
    DisplayWindows displays(config, params, pool, notices);
    services.displays = &displays;
    frame.resize(1024, 768);
    frame.show();
    CStartupProgressDlg progress;
    progress.CreateModeless(nullptr);
    ASSERT_TRUE(doc->CreateDataWindows(progress));
    Settle();
    const QList<QMdiSubWindow*> stacked = frame.Area().subWindowList(QMdiArea::StackingOrder);
    const auto top = std::ranges::find_if(stacked.rbegin(), stacked.rend(),
                                          [](const QMdiSubWindow* window) { return window->isVisible(); });
    QMdiSubWindow* shot = displays.Frame(WindowKind::Shot);
    ASSERT_TRUE(shot && shot->isVisible() && top != stacked.rend());
    EXPECT_EQ(*top, shot) << StackingOrder(frame.Area());
    EXPECT_EQ(frame.Area().activeSubWindow(), shot);

    frame.RunCommand(CommandId::LayOutFirstStart);
    int stored = 0;
    for (const QMdiSubWindow* window : frame.Area().subWindowList()) {
        if (!window->isVisible() || window == frame.LogWindow())
            continue;
        const std::string name = window->objectName().toStdString();
        const auto value = [&](const char* field) { return GetRegProfileInt("WindowsPosition", name, field, -1); };
        EXPECT_EQ(QRect(QPoint(value("left"), value("top")), QPoint(value("right") - 1, value("bottom") - 1)),
                  window->geometry())
            << name;
        ++stored;
    }
    EXPECT_GE(stored, 3);
    EXPECT_THAT(GetRegProfileString("WindowsPosition", CMainFrame::kPlacementName, "stackingOrder", ""),
                HasSubstr("ShotWnd"));
    displays.DestroyFrames();
    services.displays = nullptr;
}

// A window without a stored place opens inside the frame, wherever the area first put it.
TEST_F(WindowedSurveyTest, AWindowWithoutAStoredPlaceOpensInsideTheFrame)
{
    params.Live().m_nGatherWindow = 3;
    params.Live().m_GatherWindowNdx = {0, 1, 2};
    const QRect space(QPoint(), frame.Area().viewport()->size());
    for (const WindowKind kind :
         {WindowKind::Noise, WindowKind::Spectral, WindowKind::Gather1, WindowKind::Gather2, WindowKind::Gather3}) {
        QMdiSubWindow* made = displays.CreateFrame(kind, frame.Area());
        ASSERT_TRUE(made);
        made->show();
        EXPECT_TRUE(space.contains(made->geometry())) << made->objectName().toStdString();
        EXPECT_GT(made->width(), space.width() / 2);
    }
}

// QV's frame made small beside another program has fewer tiles than windows, and some windows share a tile. Whatever
// order the windows were made in, the shot window keeps a tile of its own, where the next shot is seen.
TEST_F(WindowedSurveyTest, TilingASmallFrameLeavesTheShotWindowATileOfItsOwn)
{
    for (const WindowKind kind : {WindowKind::Noise, WindowKind::Spectral, WindowKind::Trigger}) {
        QMdiSubWindow* made = displays.CreateFrame(kind, frame.Area());
        ASSERT_TRUE(made);
        made->show();
    }
    frame.resize(600, 420);
    Settle();
    const QList<QMdiSubWindow*> windows = frame.Area().subWindowList();
    ASSERT_NE(windows.front(), shot) << "the shot window was not made first";
    for (const CommandId command : {CommandId::TileHorizontally, CommandId::TileVertically}) {
        SCOPED_TRACE(static_cast<int>(command));
        frame.RunCommand(command);
        std::set<std::pair<int, int>> places;
        for (const QMdiSubWindow* window : windows) {
            places.emplace(window->x(), window->y());
            if (window != shot) {
                EXPECT_FALSE(window->geometry().intersects(shot->geometry())) << window->objectName().toStdString();
            }
        }
        ASSERT_LT(places.size(), static_cast<std::size_t>(windows.size())) << "every window has a tile of its own";
    }
}

// The windows from the bottom up, with the shot window taken from among them and put on top.
std::string WithTheShotWindowOnTop(const std::string& stacked)
{
    std::istringstream names(stacked);
    std::string others;
    for (std::string name; names >> name;)
        if (name != "ShotWnd")
            others += name + ' ';
    return others + "ShotWnd";
}

// Key 0 leaves the windows lying as they lay and Restore All shows the hidden ones at their places, but either way the
// shot window comes in front of a window that lay over it, and is the active one.
TEST_F(WindowedSurveyTest, KeyZeroAndRestoreAllBringTheShotWindowToTheFront)
{
    QMdiSubWindow* noise = displays.CreateFrame(WindowKind::Noise, frame.Area());
    ASSERT_TRUE(noise);
    noise->show();
    shot->setGeometry(0, 0, 600, 400);
    log->setGeometry(300, 200, 600, 400);
    noise->setGeometry(100, 100, 600, 400);

    // The log window was raised over the shot window.
    log->raise();
    frame.Area().setActiveSubWindow(log);
    const std::string stacked = StackingOrder(frame.Area());
    ASSERT_TRUE(stacked.ends_with("logWindow")) << stacked;
    frame.RunCommand(CommandId::RestoreVisibleWindows);
    EXPECT_EQ(StackingOrder(frame.Area()), WithTheShotWindowOnTop(stacked));
    EXPECT_EQ(frame.Area().activeSubWindow(), shot);

    // The noise window, hidden while it lay over the shot window, is shown there again.
    noise->raise();
    frame.RunCommand(CommandId::ViewNoise);
    ASSERT_FALSE(noise->isVisible());
    frame.Area().setActiveSubWindow(log);
    frame.RunCommand(CommandId::RestoreAllWindows);
    EXPECT_TRUE(noise->isVisible());
    EXPECT_TRUE(StackingOrder(frame.Area()).ends_with("ShotWnd")) << StackingOrder(frame.Area());
    EXPECT_EQ(frame.Area().activeSubWindow(), shot);
}

TEST_F(SurveyTest, TheShotWindowsGainCommandsReachItAndItsGainStylesOnlyWhileItIsActive)
{
    WindowMailboxes notices;
    DisplayWindows displays(config, params, pool, notices);
    services.displays = &displays;
    frame.show();
    QMdiSubWindow* shot = displays.CreateFrame(WindowKind::Shot, frame.Area());
    ASSERT_TRUE(shot);
    shot->show();
    CParams& p = params.Live();

    p.m_bNormalizeOn = true;
    frame.RunCommand(CommandId::IncreaseShotGain);
    EXPECT_FALSE(p.m_bNormalizeOn) << "a gain step goes to fixed gains";
    EXPECT_FALSE(p.m_bAgcOn);

    frame.Area().setActiveSubWindow(nullptr);
    frame.RunCommand(CommandId::GainStyleAgc);
    EXPECT_FALSE(p.m_bAgcOn) << "the shot window is not the active one";
    frame.Area().setActiveSubWindow(shot);
    frame.RunCommand(CommandId::GainStyleAgc);
    EXPECT_TRUE(p.m_bAgcOn);
    EXPECT_TRUE(frame.IsEnabled(CommandId::PrintShotRecord));

    displays.DestroyFrames();
    EXPECT_FALSE(frame.IsEnabled(CommandId::DecreaseShotGain));
    services.displays = nullptr;
}

// The serial input's test log follows the survey log only while its test mode is on; the navigation log always does.
TEST_F(SurveyTest, TheSerialInputTestLogOpensBesideTheSurveyLogOnlyInTestMode)
{
    for (const bool testMode : {false, true}) {
        run.logSerialStringsIn = testMode;
        ASSERT_TRUE(doc->UseLogFile("C:\\Line1.log", SurveyLog::Mode::Overwrite));
        EXPECT_TRUE(sideLogs.navigation.IsOpen()) << testMode;
        EXPECT_EQ(sideLogs.serialTest.IsOpen(), testMode);
        EXPECT_EQ(std::filesystem::exists(ResolvePath("C:\\Line1.SerialStrInTest.txt")), testMode);
    }
}

TEST(SurveyFiles, ASurveyIsNamedOnlyByAPlainFileName)
{
    for (const char* name : {"QV_Survey", "Line 12", "Nord-7"})
        EXPECT_TRUE(IsPlainSurveyName(name)) << name;
    for (const char* name : {"", "..", "../etc", "a/b", "a\\b", "C:x"})
        EXPECT_FALSE(IsPlainSurveyName(name)) << name;
}

// Records still waiting for tape keep the survey open unless the operator says Yes twice.
TEST_F(SurveyTest, RecordsThatWaitForTapeKeepTheSurveyUnlessTheOperatorInsistsTwice)
{
    saver.pending = 3;
    const std::string first = "3 files are still left in buffer and disk.\nThey have not yet been written to tape\n DO "
                              "YOU WANT TO CONTINUE WITHOUT SAVING?";
    const std::string last = "LAST WARNING: DATA LEFT IN BUFFER WILL BE LOST.\nDATA LEFT IN DRIVE CAN BE WRITTEN TO "
                             "TAPE LATER WITH TAPE SOFTWARE\n\nCONTINUE WITHOUT SAVING?";
    ModalWindows boxes;
    for (const BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No})
        boxes.Answer(answer);
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_THAT(boxes.TakeMessages(), ElementsAre("Do you wish to terminate survey?", first));
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_THAT(boxes.TakeMessages(), ElementsAre("Do you wish to terminate survey?", first, last));

    saver.pending = 0;
    boxes.Answer(BoxAnswer::Yes);
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_THAT(boxes.TakeMessages(), ElementsAre("Do you wish to terminate survey?"));
}

// The shot worker waits on its own thread for the operator's answer; Yes takes the shot out of the stack, No or the
// delay keeps it, and a pilot below its QC threshold is only reported.
TEST_F(SurveyTest, TheUnstackQuestionAnswersTheShotWorker)
{
    struct Case {
        const char* what;
        FrameMsg::AskUnstack ask;
        std::function<void(DialogDriver&)> operatorDoes;
        int answer;
    };
    const Case cases[] = {
        {"yes", {false, 15}, [](DialogDriver& ui) { EXPECT_TRUE(ui.Ok()); }, 1},
        {"no", {false, 15}, [](DialogDriver& ui) { ui.Cancel(); }, 0},
        {"left alone",
         {false, 1},
         [](DialogDriver& ui) { ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.IsOpen(); }, 3000)); },
         0},
        {"automatic", {true, 15}, nullptr, 1},
    };
    for (const Case& c : cases) {
        ModalWindows operatorAt;
        std::string caption;
        if (c.operatorDoes)
            operatorAt.OnDialog([&](DialogDriver& ui) {
                caption = ui.Caption();
                c.operatorDoes(ui);
            });
        std::atomic<int> answer = -1;
        std::jthread worker([&] { answer = SendToFrame(c.ask).value_or(-1); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer != -1; }, 5000)) << c.what;
        EXPECT_EQ(answer, c.answer) << c.what;
        if (c.operatorDoes)
            EXPECT_EQ(caption, "Unstack") << c.what;
        else
            EXPECT_THAT(operatorAt.TakeMessages(),
                        ElementsAre("Pilot QC below Threshold.\nData Has Been Unstacked Automatically"));
    }
}

// Once a shot is over the frame gives the noise monitor the state of the arming; a busy state that names nothing leaves
// the bar as the last state that did.
TEST_F(SurveyTest, TheStatusRefreshSettlesTheNoiseMonitorAndKeepsWhatItLastSaid)
{
    const auto pane = [&] { return frame.findChild<QLabel*>("pane0")->text().toStdString(); };
    doc->ToggleArm(std::chrono::milliseconds(100));
    boards.activity = AcquisitionActivity{.state = NoiseMonitorState::Acquiring, .sendingData = true};
    frame.RefreshStatus();
    EXPECT_EQ(pane(), "SENDING DATA");
    boards.activity = AcquisitionActivity{.state = static_cast<NoiseMonitorState>(5)};
    frame.RefreshStatus();
    EXPECT_EQ(pane(), "SENDING DATA");
    boards.activity = AcquisitionActivity{.state = NoiseMonitorState::Idle};
    frame.RefreshStatus();
    EXPECT_EQ(pane(), "ARMED");
    EXPECT_EQ(boards.activity->state, NoiseMonitorState::Armed);
}
