#include "survey/commands/survey_commands.h"

#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "devices/alarms/quillane_alarm.h"
#include "devices/serial_devices.h"
#include "display/display_windows.h"
#include "model/params/params_file.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "support/dialogs/dialog_driver.h"
#include "survey/frame/main_menu.h"
#include "survey_fixture.h"
#include "widgets/common/startup_progress_dlg.h"

#include <QCoreApplication>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

std::string Contents(const std::string& storedPath)
{
    std::ifstream file(ResolvePath(storedPath));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Names the new survey in the dialog.
auto NameIt(const std::string& name, int line, const char* type = "Land")
{
    return [=](DialogDriver& ui) {
        ui.Type("surveyName", name);
        ui.Type("initialLineNumber", std::to_string(line));
        ui.Choose("land", type);
        ui.Ok();
    };
}

} // namespace

TEST(NewSurvey, StartsTheNamedLogWithItsFirstLines)
{
    Survey survey;
    survey.Params().m_nTapeLabel = 3;
    ModalWindows windows;
    windows.OnDialog(NameIt("Test", 7));
    ASSERT_TRUE(NewSurvey(survey.doc));
    const std::string path = SurveyLogPath("Test", 7);
    EXPECT_EQ(survey.doc.GetPathName(), path);
    EXPECT_EQ(survey.Params().m_iLineNumber, 7);
    const std::string text = Contents(path);
    EXPECT_THAT(text, StartsWith("\n["));
    EXPECT_THAT(text, HasSubstr("]\nBeginning New Survey - Initial Line 7, Initial Tape Number is 3\n"));
    EXPECT_FALSE(survey.run.restartAtExit);
}

// The line that ends gets its summary in its own log, and only when the operator goes on to the new one.
TEST(NewSurvey, SumsUpTheLineThatEndsInItsOwnLog)
{
    Survey survey;
    survey.Params().m_iLineNumber = 4;
    survey.doc.TakeNewRecord(survey.pool.Hold(0, InUse::kDocument), 20);
    const std::string old = SurveyLogPath("Test", 1);
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    ASSERT_TRUE(NewSurvey(survey.doc));
    EXPECT_THAT(Contents(old), testing::Not(HasSubstr("End of Line")));

    windows.OnDialog(NameIt("Next", 1));
    ASSERT_TRUE(NewSurvey(survey.doc));
    EXPECT_THAT(Contents(old), HasSubstr("End of Line 4 Summary:\n\nTotal number of records: 1 \n"));
    EXPECT_THAT(Contents(SurveyLogPath("Next", 1)), testing::Not(HasSubstr("End of Line")));
}

TEST(NewSurvey, AnExistingLogIsAppendedToReplacedOrKeptAsTheOperatorSays)
{
    Survey survey;
    const std::string path = SurveyLogPath("Line", 2);
    {
        std::ofstream old(ResolvePath(path));
        old << "earlier shots\n";
    }
    ModalWindows windows;

    windows.OnDialog(NameIt("Line", 2));
    windows.Answer(BoxAnswer::Cancel);
    const std::string kept = survey.doc.GetPathName();
    ASSERT_TRUE(NewSurvey(survey.doc));
    EXPECT_EQ(survey.doc.GetPathName(), kept);
    EXPECT_NE(survey.Params().m_iLineNumber, 2);
    EXPECT_EQ(Contents(path), "earlier shots\n");

    windows.OnDialog(NameIt("Line", 2));
    windows.Answer(BoxAnswer::No);
    ASSERT_TRUE(NewSurvey(survey.doc));
    EXPECT_THAT(Contents(path), StartsWith("earlier shots\n\n["));

    windows.OnDialog(NameIt("Line", 2));
    windows.Answer(BoxAnswer::Yes);
    ASSERT_TRUE(NewSurvey(survey.doc));
    EXPECT_THAT(Contents(path), StartsWith("\n["));
}

TEST(NewSurvey, ALogThatCannotBeOpenedChangesNothing)
{
    Survey survey;
    const std::string path = SurveyLogPath("Locked", 1);
    std::filesystem::create_directories(ResolvePath(path)); // a folder where the file should be
    const std::string kept = survey.doc.GetPathName();
    const int line = survey.Params().m_iLineNumber;
    ModalWindows windows;
    windows.OnDialog(NameIt("Locked", 1));
    windows.Answer(BoxAnswer::Yes);
    EXPECT_FALSE(NewSurvey(survey.doc));
    EXPECT_THAT(windows.TakeMessages().back(), HasSubstr("Unable to open new Log File"));
    EXPECT_EQ(survey.doc.GetPathName(), kept);
    EXPECT_EQ(survey.Params().m_iLineNumber, line);
}

// The last survey's log cannot be opened at the start: the box and the error log say why.
TEST(OpenSurvey, ALogThatCannotBeOpenedIsToldWithTheReason)
{
    Survey survey;
    const std::string path = SurveyLogPath("Locked", 1);
    std::filesystem::create_directories(ResolvePath(path)); // a folder where the file should be
    ModalWindows windows;
    CStartupProgressDlg progress;
    EXPECT_FALSE(survey.doc.OnOpenDocument(path, progress));
    const std::string told = "Cannot open the survey log " + path + "\nIs a directory";
    EXPECT_THAT(windows.TakeMessages(), testing::ElementsAre(told));
    EXPECT_THAT(Contents(GetErrorLogPath()), HasSubstr("*** " + told));
}

TEST(NewSurvey, AnotherSurveyTypeRestartsTheController)
{
    Survey survey;
    survey.doc.ToggleArm();
    survey.boards.Take();
    ModalWindows windows;
    windows.OnDialog(NameIt("Sea", 1, "Marine"));
    ASSERT_TRUE(NewSurvey(survey.doc));
    EXPECT_THAT(windows.TakeMessages(),
                testing::ElementsAre("Controller Software will restart because current survey type was changed."));
    EXPECT_TRUE(survey.run.restartAtExit);
    EXPECT_EQ(survey.Params().m_SurveyType, SurveyType::Marine);
    EXPECT_THAT(survey.boards.Take(), testing::ElementsAre("Disarm", "Arm"));
}

TEST(FirstStart, ALandSurveyAsksForTheGeophoneIntervalAndSendsTheSpread)
{
    Survey survey(12);
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        EXPECT_EQ(ui.Caption(), "This is geophone interval of next file to be written");
        ui.Type("interval", "2.5");
        ui.Ok();
    });
    ASSERT_TRUE(SetUpCrosswellGeometry(survey.doc));
    ASSERT_TRUE(SetUpMarineGeometry(survey.doc));
    ASSERT_TRUE(SetUpGeophoneInterval(survey.doc));
    ASSERT_TRUE(SetUpSpread(survey.doc));
    EXPECT_EQ(survey.Params().m_iPhoneLocation[11] - survey.Params().m_iPhoneLocation[10], 250);
    EXPECT_THAT(survey.boards.Take(),
                testing::ElementsAre("SetActiveChanls", "SetFreezeChanls", "SetPreampGains", "SetNoiseSuppression"));

    windows.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    EXPECT_FALSE(SetUpGeophoneInterval(survey.doc));
}

TEST(NewSurveyType, RestartsOnlyWhenTheOperatorSaysYes)
{
    Survey survey;
    const CommandTable::Command* command = survey.frame.Commands().Find(CommandId::NewSurveyType);
    ASSERT_NE(command, nullptr);
    ModalWindows windows;
    windows.Answer(BoxAnswer::No);
    command->run(survey.doc);
    EXPECT_FALSE(survey.run.restartAtExit);
    windows.Answer(BoxAnswer::Yes);
    command->run(survey.doc);
    EXPECT_TRUE(survey.run.restartAtExit);
    EXPECT_THAT(windows.TakeMessages().back(), HasSubstr("from Land to Marine"));
}

TEST(NewLine, SummarisesTheLineThatEndsAndGoesOnInALogOfItsOwn)
{
    Survey survey;
    ASSERT_TRUE(survey.doc.UseLogFile(SurveyLogPath("Test", 1), SurveyLog::Mode::Overwrite));
    survey.Params().m_iLineNumber = 1;
    survey.Params().m_nNextFileNum = 17;
    SurveyLog& log = survey.doc.Log();
    log.CountRecord(2.0, 4.0);
    log.CountRecord(4.0, 8.5);
    log.SetFileStatus(16, "*** NOT SAVED \n");
    log.CountWarning(AlarmCode::EventTrigger);
    survey.doc.ToggleArm();
    survey.boards.Take();

    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        EXPECT_EQ(ui.Text("lineNumber"), "2");
        EXPECT_EQ(ui.Text("startingFileNumber"), "17");
        ui.Type("startingFileNumber", "30");
        ui.Ok();
    });
    ASSERT_TRUE(NewLineLog(survey.doc));
    EXPECT_THAT(survey.boards.Take(), testing::ElementsAre("Disarm", "Arm"));
    const std::string ended = Contents(SurveyLogPath("Test", 1));
    EXPECT_THAT(ended, HasSubstr("End of Line 1 Summary:\n\nTotal number of records: 2 \n\nList of error(s):\n"
                                 "Data not saved: 1\nEvent Trigger: 1\n\n"
                                 "Average RMS noise: 3.000 \265bar\nAverage Peak RMS noise: 6.250 \265bar\n"));
    EXPECT_EQ(survey.doc.GetPathName(), SurveyLogPath("Test", 2));
    EXPECT_THAT(Contents(SurveyLogPath("Test", 2)),
                HasSubstr("Beginning New Line - Line 2, Starting File Number is 30"));
    EXPECT_EQ(survey.Params().m_iLineNumber, 2);
    EXPECT_EQ(survey.Params().m_nNextFileNum, 30);

    // The new line has no records yet, so its end says nothing; Cancel keeps the line.
    EXPECT_TRUE(EndOfLine(survey.doc));
    windows.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    EXPECT_FALSE(NewLineLog(survey.doc));
    EXPECT_THAT(Contents(SurveyLogPath("Test", 2)), testing::Not(HasSubstr("Summary")));
    EXPECT_EQ(survey.Params().m_iLineNumber, 2);
}

// The Observer menu offers both commands, and names the line that the survey is on; a crosswell survey counts fans.
TEST(NewLine, TheObserverMenuNamesTheLineOrTheFan)
{
    Survey survey;
    for (const CommandId id : {CommandId::NewLineNumber, CommandId::EndOfLine})
        EXPECT_TRUE(survey.frame.IsEnabled(id)) << static_cast<int>(id);
    survey.Params().m_iLineNumber = 7;
    EXPECT_EQ(LiveMenuText(CommandId::NewLineNumber, survey.doc), "&2 New Line Number \t7");
    EXPECT_EQ(LiveMenuText(CommandId::EndOfLine, survey.doc), std::nullopt);
    survey.Params().m_bCrosswellSurvey = true;
    EXPECT_EQ(LiveMenuText(CommandId::NewLineNumber, survey.doc), "&New Fan");
    EXPECT_EQ(LiveMenuText(CommandId::EndOfLine, survey.doc), "End &of Fan");
}

// The Display and Print menus say how the windows are set, so that the operator need not open each dialog.
TEST(DisplayMenu, TheItemsShowTheWindowsSettings)
{
    Survey survey;
    CParams& p = survey.Params();
    p.m_nStyle = 1;
    p.m_bClip = true;
    p.m_bShotDisplayFilter = true;
    p.m_iShotHighCut = 250;
    p.m_iShotNotch = 60;
    p.m_nSpectralStyle = 7;
    p.m_nPrintInterval = 1;
    p.m_ShotPrinter.SetDeviceName("Field Printer");
    p.m_iChannelAutoRollOnAutoSave = AutoRoll::LeftOrDown;
    p.m_iChannelRollIncrement = 24;
    p.m_fShotIncrement = 2.5f;
    const std::pair<CommandId, std::string> expected[] = {
        {CommandId::ShotTraceStyle, "&3 Trace Style \tWiggle, Clipped"},
        {CommandId::ShotDisplayFilters, "&5 Display Filters \tHIGH_CUT 250 NOTCH_FREQUENCY 60 "},
        {CommandId::SpectraTraceStyle, "&2 Trace Style \tShaded"},
        {CommandId::ShotPrintParameters, "&1 Shot Print Parameters \tAuto Print ON, Field Printer"},
        {CommandId::SpectraPrintParameters, "&2 Spectra Print Parameters \tAuto Print OFF"},
        {CommandId::RollParameters, "&4 Roll Parameters\tAUTO ROLL LEFT/DOWN ENABLE (Active Spread 24, Shot Inc 2.5)"},
    };
    for (const auto& [id, text] : expected)
        EXPECT_EQ(LiveMenuText(id, survey.doc), text) << static_cast<int>(id);
    p.m_bShotDisplayFilter = false;
    EXPECT_EQ(LiveMenuText(CommandId::ShotDisplayFilters, survey.doc), "&5 Display Filters \tOFF");
}

TEST(GeomMenu, TheSurveyModeItemNamesEveryMode)
{
    Survey survey;
    const std::pair<int, const char*> expected[] = {{0, "&1 Survey Mode \tOther"},
                                                    {1, "&1 Survey Mode \tRefraction"},
                                                    {2, "&1 Survey Mode \tDownhole"},
                                                    {3, "&1 Survey Mode \tTomography"},
                                                    {7, "&1 Survey Mode \tUnknown"}};
    for (const auto& [mode, text] : expected) {
        survey.Params().m_SurveyMode = static_cast<SurveyMode>(mode);
        EXPECT_EQ(LiveMenuText(CommandId::SurveyMode, survey.doc), text) << mode;
    }
}

// The question about an existing log comes before anything of the line is written or changed.
TEST(NewLine, KeepingTheOldLineNumberLeavesTheLineAsItWas)
{
    Survey survey;
    survey.Params().m_iLineNumber = 1;
    survey.doc.Log().CountRecord(1.0, 2.0);
    ASSERT_TRUE(survey.doc.UseLogFile(SurveyLogPath("Test", 2), SurveyLog::Mode::Overwrite));
    ASSERT_TRUE(survey.doc.UseLogFile(SurveyLogPath("Test", 1), SurveyLog::Mode::Append));
    survey.doc.ToggleArm();
    survey.boards.Take();

    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) { ui.Ok(); });
    windows.Answer(BoxAnswer::Cancel);
    EXPECT_FALSE(NewLineLog(survey.doc));
    EXPECT_THAT(windows.TakeMessages(), testing::ElementsAre(HasSubstr("or Keep Old Line Number (Click Cancel)")));
    EXPECT_THAT(Contents(SurveyLogPath("Test", 1)), testing::Not(HasSubstr("Summary")));
    EXPECT_EQ(survey.doc.GetPathName(), SurveyLogPath("Test", 1));
    EXPECT_EQ(survey.Params().m_iLineNumber, 1);
    EXPECT_EQ(survey.doc.Log().Summary().records, 1);
    EXPECT_THAT(survey.boards.Take(), testing::ElementsAre("Disarm", "Arm"));
    EXPECT_TRUE(survey.doc.IsArmed());
}

// Through the ways they really come: each new record with the noise measured on it, and each alarm once, however many
// ways it is given. A record counts as not saved by its last status in the log, once, and its noise only when it was
// measured.
TEST(EndOfLine, SummarisesTheRecordsAndAlarmsThatReachedTheSurvey)
{
    Survey survey;
    survey.Params().m_iLineNumber = 4;
    const double noise[][2] = {{1.5, 3.0}, {2.5, 5.0}, {0, 0}};
    for (int i = 0; i < 3; ++i) {
        CSeisData& record = survey.pool.At(i);
        record.m_lfAverageNoise = noise[i][0];
        record.m_lfLargestNoise = noise[i][1];
        survey.doc.TakeNewRecord(survey.pool.Hold(i, InUse::kDocument), 20 + i);
    }
    // File 20 fails on the disk, which the writer and the saver both tell; file 21 is saved by hand afterwards.
    PostLogLine("*** NOT SAVED \n", 20);
    RaiseAlarm(AlarmCode::DataNotSaved, false, true, true, "ALARM: Data not saved!!!");
    PostLogLine("NOT SAVED\n", 20);
    RaiseAlarm(AlarmCode::DataNotSaved, false, true, true, "ALARM: Data not saved!!!");
    PostLogLine("NOT SAVED\n", 21);
    PostLogLine("  12 KBytes SAVED \n", 21);
    RaiseAlarm(AlarmCode::TapeNotReady, false, false, true, "ALARM: Tape not ready");
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();

    EXPECT_TRUE(EndOfLine(survey.doc));
    EXPECT_THAT(Contents(SurveyLogPath("Test", 1)),
                HasSubstr("End of Line 4 Summary:\n\nTotal number of records: 3 \n\nList of error(s):\n"
                          "Tape not ready: 1\nData not saved: 1\n\n"
                          "Average RMS noise: 2.000 \265bar\nAverage Peak RMS noise: 4.000 \265bar\n"));
}

TEST(EndOfLine, ALineWhoseNoiseNobodyMeasuredSaysSo)
{
    Survey survey;
    survey.doc.TakeNewRecord(survey.pool.Hold(0, InUse::kDocument), 30);
    EXPECT_TRUE(EndOfLine(survey.doc));
    EXPECT_THAT(
        Contents(SurveyLogPath("Test", 1)),
        HasSubstr("Total number of records: 1 \n\nList of error(s):\nNone\n\nAverage RMS noise: not measured\n"));
}

// The gather windows in use that print continuously finish their page, and the command waits for each.
TEST(EndOfLine, GatherWindowsThatPrintContinuouslyPrintWhatTheyStillHold)
{
    Survey survey;
    WindowMailboxes notices;
    DisplayWindows displays(survey.config, survey.params, survey.pool, notices);
    survey.services.displays = &displays;
    std::vector<WindowKind> printed;
    for (const WindowKind kind : {WindowKind::Gather1, WindowKind::Gather2, WindowKind::Gather3})
        displays.Commands(kind).Open([&printed, kind](DisplayCommand& command) {
            if (std::holds_alternative<DisplayCmd::PrintRemaining>(command))
                printed.push_back(kind);
            return 0;
        });
    CParams& p = survey.Params();
    p.m_nGatherWindow = 2;
    p.m_GatherWindowNdx = {2, 0, 1};
    p.m_bGatherPrintContinuously = {true, true, true};

    EXPECT_TRUE(EndOfLine(survey.doc));
    EXPECT_TRUE(printed.empty()) << "a line without records has nothing to print";
    survey.doc.Log().CountRecord(1.0, 1.0);
    p.m_bGatherPrintContinuously[0] = false;
    EXPECT_TRUE(EndOfLine(survey.doc));
    EXPECT_THAT(printed, testing::ElementsAre(WindowKind::Gather3));
    survey.services.displays = nullptr;
}

TEST(EndOfLine, ALineWithoutErrorsSaysNone)
{
    Survey survey;
    ASSERT_TRUE(survey.doc.UseLogFile(SurveyLogPath("Test", 3), SurveyLog::Mode::Overwrite));
    survey.Params().m_iLineNumber = 3;
    survey.doc.Log().CountRecord(1.0, 1.0);
    survey.doc.Log().CountWarning(AlarmCode::EventTrigger);
    EXPECT_TRUE(EndOfLine(survey.doc));
    EXPECT_THAT(Contents(SurveyLogPath("Test", 3)),
                HasSubstr("End of Line 3 Summary:\n\nTotal number of records: 1 \n\nList of error(s):\n"
                          "Event Trigger: 1\nNone\n"));
}

// A controller killed after a shot starts past it: each saved record leaves the next file number in the survey's
// parameter file, which a start reads. A record that is not saved uses no number and writes nothing.
TEST(SurveyLog, EachSavedRecordLeavesTheNextFileNumberInTheSurveysParameterFile)
{
    Survey survey;
    ASSERT_TRUE(survey.doc.UseLogFile(SurveyLogPath("Test", 1), SurveyLog::Mode::Overwrite));
    ASSERT_TRUE(survey.doc.SaveParameterFiles());
    const auto stored = [&] {
        auto params = std::make_unique<CParams>();
        EXPECT_EQ(
            LoadParameterFile(*params, ResolvePath(ParameterPathOfLog(SurveyLogPath("Test", 1))), survey.config, false),
            ParamsLoadResult::Loaded);
        return params->m_nNextFileNum.Get();
    };
    const auto settle = [] {
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    };
    for (int file = 1; file <= 5; ++file) {
        survey.doc.TakeNewRecord(survey.pool.Hold(file % 4, InUse::kDocument), file);
        survey.Params().m_nNextFileNum = file + 1; // as the acquisition advances it
        PostLogLine("  12 KBytes SAVED \n", file);
        settle();
        EXPECT_EQ(stored(), file + 1);
    }
    const auto written = std::filesystem::last_write_time(ResolvePath(ParameterPathOfLog(SurveyLogPath("Test", 1))));
    PostLogLine("Practice shot, NOT SAVED\n", 0);
    PostLogLine("  12 KBytes SAVED \n", 5);
    settle();
    EXPECT_EQ(std::filesystem::last_write_time(ResolvePath(ParameterPathOfLog(SurveyLogPath("Test", 1)))), written);

    // A test holds the survey with parameters of its own, and its records advance their own numbers: none of that
    // reaches the survey's file, and the survey's own number does again once the test has given the survey back.
    {
        const DisarmedScope test(survey.doc);
        survey.Params().m_nNextFileNum = 40;
        PostLogLine("  12 KBytes SAVED \n", 39);
        settle();
        EXPECT_EQ(stored(), 6);
    }
    survey.Params().m_nNextFileNum = 7;
    PostLogLine("  12 KBytes SAVED \n", 6);
    settle();
    EXPECT_EQ(stored(), 7);
}

// The System menu shows how each serial port is set, and that the alarm box shares the input's.
TEST(SerialMenu, TheSerialItemsShowTheirPortsSettings)
{
    Survey survey;
    EXPECT_EQ(LiveMenuText(CommandId::SerialInput, survey.doc), "&1 Serial Input I/O \tOFF");
    EXPECT_EQ(LiveMenuText(CommandId::SerialOutput, survey.doc), "&2 Serial Output I/O \tOFF");

    SerialInputSettings& in = survey.config.m_SerialIn;
    in.m_bEnable = true;
    in.m_nPort = 1;
    in.m_nBaudRateNdx = 6;
    in.m_nByteSize = 8;
    in.m_nParity = 2;
    EXPECT_EQ(LiveMenuText(CommandId::SerialInput, survey.doc), "&1 Serial Input I/O \tON, COM2,9600,8,Even,None");
    in.m_bAlarmBox = true;
    EXPECT_EQ(LiveMenuText(CommandId::SerialInput, survey.doc),
              "&1 Serial Input I/O And Alarm Box \tON, COM2,9600,8,Even,None");

    SerialOutputSettings& out = survey.config.m_SerialOut;
    out.m_bEnable = true;
    out.m_nPort = 2;
    out.m_nBaudRateNdx = 8;
    out.m_nByteSize = 7;
    out.m_nParity = 1;
    EXPECT_EQ(LiveMenuText(CommandId::SerialOutput, survey.doc), "&2 Serial Output I/O \tON, COM3,19200,7,Odd,None");
}

TEST(ManualTrigger, ATriggerThatTheBusyBoardsCannotTakeIsLoggedNotDropped)
{
    Survey survey;
    survey.boards.acquiring = true;
    survey.frame.RunCommand(CommandId::ManualTrigger);
    EXPECT_THAT(survey.boards.Take(), testing::Not(testing::Contains("ManualTrigger")));
    const auto logged = [&] {
        for (std::size_t line = 0; line < survey.doc.Log().LineCount(); ++line)
            if (survey.doc.Log().LineText(line).find("NO SHOT: THE BOARDS ARE STILL BUSY") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(Eventually(logged, std::chrono::seconds(5)));
}

// Boards added or taken away since the last run: the reopened survey says so, has the operator look the spread over,
// and stores the layout with the change seen, so that the next start asks no more.
TEST(OpenSurvey, ALayoutChangedSinceTheLastRunIsReviewedOnce)
{
    Survey survey;
    survey.Params().m_DiskPath = "C:\\1000";
    std::filesystem::create_directories(ResolvePath("C:\\1000"));
    const std::string path = SurveyLogPath("Test", 1);
    ASSERT_FALSE(SaveParameterFile(survey.Params(), ResolvePath(ParameterPathOfLog(path))));
    survey.config.m_bGeometryChanged = true;
    ASSERT_TRUE(survey.config.WriteQuarvelLayoutToIniFile());

    ModalWindows windows;
    bool spreadShown = false;
    windows.OnDialog([&](DialogDriver& ui) {
        EXPECT_THAT(windows.TakeMessages(),
                    testing::ElementsAre("Number of lines or Quarvels or repeaters or channels is\ndifferent than last "
                                         "time you used the system.\nCheck that channels configuration is still "
                                         "valid.\n"))
            << "the box comes first";
        EXPECT_EQ(ui.Caption(), "This is geometry of next file to be written");
        spreadShown = true;
        ui.Cancel();
    });
    {
        CStartupProgressDlg progress;
        ASSERT_TRUE(survey.doc.OnOpenDocument(path, progress));
    }
    EXPECT_TRUE(spreadShown);
    EXPECT_FALSE(survey.config.m_bGeometryChanged);
    CInitInfo stored;
    stored.m_bGeometryChanged = true;
    ASSERT_TRUE(stored.ReadQuarvelLayoutFromIniFile());
    EXPECT_FALSE(stored.m_bGeometryChanged);

    CStartupProgressDlg again;
    ASSERT_TRUE(survey.doc.OnOpenDocument(path, again));
    EXPECT_THAT(windows.TakeMessages(), testing::IsEmpty());
}

// A pause in the shots that is being counted ends when the acquisition is held, by a test or by the unstack box that
// the acquisition waits for, the automatic one's too: the log gets the pause's closing line then.
TEST(MissedShots, AHoldOfTheAcquisitionEndsThePauseBeingCounted)
{
    for (const bool automatic : {false, true}) {
        Survey survey;
        ModalWindows windows;
        SerialDevices devices(survey.config, survey.params, survey.sideLogs);
        CQuillaneAlarm& alarm = devices.Alarm();
        survey.driver.SetStatusSurroundings({.watchdog = [&] { return &alarm; }});
        survey.Params().m_iTriggerIntervalInSec = 10;
        survey.params.Publish();
        Clock::SetSpeed(20);
        ASSERT_TRUE(alarm.Start(1s));
        survey.doc.ToggleArm();
        alarm.CountShot();
        ASSERT_TRUE(Eventually([&] { return alarm.Counters().badShots > 0; }, 5s));

        if (!automatic)
            windows.OnDialog([](DialogDriver&) {}); // left open, the question is cancelled
        SendToFrame(FrameMsg::AskUnstack{automatic});
        alarm.Stop();
        Clock::SetSpeed(1);
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        std::string log;
        for (std::size_t line = 0; line < survey.doc.Log().LineCount(); ++line)
            log += survey.doc.Log().LineText(line);
        EXPECT_THAT(log, HasSubstr(" passed without a shot, each counted as an incomplete shot")) << automatic;
    }
}

// A marine survey whose streamer no longer fits the channels that the boards have is reviewed the same way, in the
// marine geometry dialog; once the operator accepts it there, the next start asks no more.
TEST(OpenSurvey, AStreamerThatNoLongerFitsTheChannelsIsReviewed)
{
    Survey survey;
    CParams& p = survey.Params();
    p.m_SurveyType = SurveyType::Marine;
    p.m_DiskPath = "C:\\1000";
    std::filesystem::create_directories(ResolvePath("C:\\1000"));
    p.m_MarineGeometry.previousHydrophones = p.m_MarineGeometry.hydrophones + 1;
    const std::string path = SurveyLogPath("Test", 1);
    ASSERT_FALSE(SaveParameterFile(p, ResolvePath(ParameterPathOfLog(path))));
    ASSERT_FALSE(survey.config.m_bGeometryChanged);

    ModalWindows windows;
    int reviews = 0;
    windows.OnDialog([&](DialogDriver& ui) {
        EXPECT_THAT(windows.TakeMessages(), testing::ElementsAre(testing::StartsWith("Number of lines or Quarvels")));
        EXPECT_EQ(ui.Caption(), "Geometry and Channels Configuration");
        ++reviews;
        EXPECT_TRUE(ui.Ok());
    });
    {
        CStartupProgressDlg progress;
        ASSERT_TRUE(survey.doc.OnOpenDocument(path, progress));
    }
    EXPECT_EQ(reviews, 1);

    CStartupProgressDlg again;
    ASSERT_TRUE(survey.doc.OnOpenDocument(path, again));
    EXPECT_EQ(reviews, 1);
    EXPECT_THAT(windows.TakeMessages(), testing::IsEmpty());
}
