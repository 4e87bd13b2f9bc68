#include "survey/commands/instrument_commands.h"

#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "diagnostics/bounce_test/bounce_test_frame.h"
#include "diagnostics/instrument_tests/test_driver.h"
#include "diagnostics/instrument_tests/test_run_host.h"
#include "diagnostics/instrument_tests/test_script_driver.h"
#include "diagnostics/instrument_tests/test_tapes.h"
#include "diagnostics/line_test/line_test_dlg.h"
#include "diagnostics/line_test/line_test_frame.h"
#include "diagnostics/line_test/line_test_window.h"
#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "model/config/board_info.h"
#include "model/config/init_info.h"
#include "network/acquisition/setup/acq_param_commands.h"
#include "network/slave_driver.h"
#include "network/status/status_report.h"
#include "survey/commands/geophone_commands.h"
#include "survey/commands/setting_sequence.h"
#include "survey/current_record.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "widgets/continue_flag.h"
#include "widgets/message_dialog.h"

#include <QMdiSubWindow>
#include <fmt/printf.h>

namespace {

// The acquisition's commands, as a run uses them.
class AcquisitionTestBoards final : public TestBoards {
public:
    AcquisitionTestBoards(AcqParamCommands& commands, const CInitInfo& config) : m_commands(commands), m_config(config)
    {}

    bool SetAcqs() override { return m_commands.SetAcqs(); }
    bool SetActiveChanls() override { return m_commands.SetActiveChanls(); }
    bool ClearAcqMemory() override { return m_commands.ClearAcqMemory(); }
    bool SetPreampGains() override { return m_commands.SetPreampGains(); }
    bool SetAutoSave() override { return m_commands.SetAutoSave(); }
    bool SetAutoArm() override { return m_commands.SetAutoArm(); }
    bool SetTriggerHoldoff() override { return m_commands.SetTriggerHoldoff(); }
    bool SetTriggerSensitivity() override { return m_commands.SetTriggerSensitivity(); }
    bool SetNoiseSuppression() override { return m_commands.SetNoiseSuppression(); }
    bool SetFreezeChanls() override { return m_commands.SetFreezeChanls(); }
    bool SetTestBoardParam(ByteSpan block) override { return m_commands.SetTestBoardParam(block, -1, -1); }
    bool SetTestRelay(std::uint32_t word) override { return m_commands.SetTestRelay(word); }
    bool RestoreTestRelay() override { return m_commands.ToggleTestRelay(false); }
    bool SetTestBoardParamTo(ByteSpan block, int line, int board) override
    {
        return m_commands.SetTestBoardParam(block, line, board);
    }
    bool SetPhoneTest(bool on, int line, int board) override
    {
        return on ? m_commands.RunLineTest(line, board) : m_commands.StopLineTest(line, board);
    }
    std::vector<std::string> Unanswered() override { return SilenceTexts(&m_config, m_commands.Silent()); }

private:
    AcqParamCommands& m_commands;
    const CInitInfo& m_config;
};

// The survey's side of a run. Every call comes from the auto-test thread, or from the GUI thread at the run's end, and
// is carried out on the GUI thread.
class SurveyTestHost final : public TestRunHost {
public:
    SurveyTestHost(CLogDoc& doc, AcqParamCommands& boards, SerialPorts* ports)
        : m_doc(doc), m_boards(boards, doc.Config()), m_ports(ports)
    {
        const Services& services = doc.GetServices();
        if (services.tapes)
            m_tapes.emplace(*services.tapes,
                            [saver = services.saver] { return saver ? saver->GetPendingJobCount() : 0; });
    }

    void ChangeParams(const std::function<void(CParams&)>& change) override
    {
        OnGui([&] {
            change(m_doc.Params());
            m_doc.PublishParams();
        });
    }
    ParamsSnapshot Params() const override { return m_doc.GetServices().params.Snapshot(); }
    const CInitInfo& Config() const override { return m_doc.Config(); }
    TestBoards& Boards() override { return m_boards; }

    // A test shot arms the boards for itself when they are not, and leaves them as they were.
    std::optional<Clock::time_point> ManualShot() override
    {
        BoardCommands* boards = m_doc.Boards();
        if (!boards)
            return std::nullopt;
        bool armedHere = false;
        OnGui([&] {
            bool busy = false;
            armedHere = !m_doc.IsArmed() && boards->Arm(true, busy);
        });
        Clock::Sleep(1s);
        std::optional<Clock::time_point> trigger;
        OnGui([&] {
            const Clock::time_point sent = Clock::Now();
            // The boards start their record when the trigger reaches them, which may be after a command of another
            // thread that was under way.
            if (boards->ManualTrigger())
                trigger = boards->TriggerSentAt().value_or(sent);
            bool busy = false;
            if (armedHere)
                boards->Arm(false, busy);
        });
        return trigger;
    }
    bool Arm() override
    {
        BoardCommands* boards = m_doc.Boards();
        bool armed = false;
        OnGui([&] {
            bool busy = false;
            armed = boards && boards->Arm(true, busy);
        });
        return armed;
    }
    bool IsArmed() override
    {
        bool armed = false;
        OnGui([&] { armed = m_doc.IsArmed(); });
        return armed;
    }
    bool Disarm() override
    {
        OnGui([&] { m_doc.Disarm(); });
        return true;
    }
    bool AcquisitionBusy() override
    {
        BoardCommands* boards = m_doc.Boards();
        return boards && boards->IsAcquiring();
    }
    void ClearCurrentRecord() override
    {
        OnGui([&] {
            if (GetCurrentRecord(m_doc))
                ClearCurrentDataElement(m_doc);
            ResetStackCount(m_doc);
        });
    }
    void ApplyStorageSettings() override
    {
        OnGui([&] { m_doc.ApplyStorageSettings(); });
    }
    void RefreshParameterDisplay() override { PostFrameCommand(CommandId::RedrawGeometry); }
    void TakeSerialPorts() override
    {
        OnGui([&] {
            if (m_ports)
                m_taken = m_ports->TakeAll();
        });
    }
    TakenPorts GiveBackSerialPorts() override
    {
        TakenPorts failed;
        OnGui([&] {
            if (m_ports)
                failed = m_ports->GiveBack(std::exchange(m_taken, {}));
        });
        return failed;
    }
    TestTapes* Tapes() override { return m_tapes ? &*m_tapes : nullptr; }

private:
    void OnGui(const std::function<void()>& work)
    {
        SendToFrame(FrameMsg::RunDialog{[&work] {
            work();
            return 0;
        }});
    }

    CLogDoc& m_doc;
    AcquisitionTestBoards m_boards;
    SerialPorts* m_ports;
    TakenPorts m_taken; // on the GUI thread
    std::optional<DriveSetTestTapes> m_tapes;
};

bool AllUnitsHaveTestBoards(const CInitInfo& config)
{
    return TestBoardPresenceOf(config) == TestBoardPresence::All;
}

void RunInstrumentTests(CLogDoc& doc, const InstrumentTestLinks& links, TestRunMode mode)
{
    AcqParamCommands* boards = links.boards ? links.boards() : nullptr;
    if (!boards) {
        PostMessageBox("CANNOT EXECUTE TASK WHITHOUT A BRENLO CONNECTED");
        return;
    }
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc))
        return;
    doc.GetServices().driver.WaitForCommandLock();
    doc.Params().BuildDeadChannelList();
    doc.PublishParams();
    const CInitInfo& config = doc.Config();
    const bool boardsFound = !doc.GetServices().run.noBoards && config.GetTotalChannels() > 0;
    SurveyTestHost host(doc, *boards, links.serialPorts);
    CTestScriptDriver driver({
        .host = host,
        .parent = &doc.Frame(),
        .boardsFound = boardsFound,
        .allUnitsHaveTestBoards = [&config] { return AllUnitsHaveTestBoards(config); },
        .analyse = links.analyse,
        .configureTestBoxPort = links.configureTestBoxPort,
        .openCableParameters = [&doc](QWidget* parent) { OpenCableParameters(doc, parent); },
        .running = links.running,
    });
    driver.RunAutoTest(mode);
}

} // namespace

namespace {

// The window of the interactive test's mode, made by the display windows as the line test's kind.
DisplayWindows::FrameMaker InteractiveTestWindow(CLogDoc& doc, int channels, std::function<void()> processed,
                                                 std::shared_ptr<GeophoneCsv> csvFile)
{
    if (doc.Params().m_iGeophoneTestSel != LineTestRun::kBounceTestMode)
        return [channels, processed](LiveParams& params, const DisplayFrameLinks& windowLinks, QWidget* parent) {
            return MakeLineTestFrame(params, channels, processed, windowLinks, parent);
        };
    BouncePlotOptions options = BouncePlotOptionsOf(doc.Params().m_CableParams);
    options.internal = AllUnitsHaveTestBoards(doc.Config());
    options.blueEvery = doc.Params().m_iShotWindowBlueTraceFreq;
    BounceTestWindow::Links window{
        .channels = channels,
        .options = std::move(options),
        .fitLine = BounceFitLineOf(doc.Params().m_CableParams),
        .processed =
            [processed] {
                SetReportedProgress(0);
                processed();
            },
        .recorded = [csvFile](const CPlotLineRudTest& plot) { WriteGeophoneCsv(plot, *csvFile); },
        .proceed = [](int percent) { return ReportProgressAndCheckCancel(std::clamp(percent, 1, 100)); },
    };
    return [window](LiveParams& params, const DisplayFrameLinks& windowLinks, QWidget* parent) {
        return MakeBounceTestFrame(params, window, windowLinks, parent);
    };
}

template <class Window>
Window* ShownWindow(DisplayWindows& displays)
{
    auto* frame = dynamic_cast<DisplayFrame*>(displays.Frame(WindowKind::LineTest));
    return frame ? dynamic_cast<Window*>(frame->Window()) : nullptr;
}

} // namespace

void RunInteractiveGeophoneTest(CLogDoc& doc, const InstrumentTestLinks& links)
{
    AcqParamCommands* boards = links.boards ? links.boards() : nullptr;
    DisplayWindows* displays = doc.GetServices().displays;
    if (!boards || !displays) {
        PostMessageBox("CANNOT EXECUTE TASK WHITHOUT A BRENLO CONNECTED");
        return;
    }
    const DisarmedScope disarmed(doc);
    doc.GetServices().driver.WaitForCommandLock();
    SurveyTestHost host(doc, *boards, links.serialPorts);
    const int channels = std::max(doc.Config().GetTotalChannels(), 0);
    const bool bounce = doc.Params().m_iGeophoneTestSel == LineTestRun::kBounceTestMode;
    CMainFrame& frame = doc.Frame();
    auto csvFile = std::make_shared<GeophoneCsv>();
    CLineTestDlg::Links dialog{
        .run = {.host = host,
                .phoneTest =
                    [boards](bool on) { return on ? boards->RunLineTest(-1, -1) : boards->StopLineTest(-1, -1); },
                .notify =
                    [](const std::string& box, const std::string& log) {
                        PostMessageBox(box);
                        PostLogLine(log);
                    },
                .bounceRunning = links.bounceRunning},
        .openWindow =
            [&doc, displays, channels, &frame, csvFile](std::function<void()> processed) {
                displays->SetFrameMaker(WindowKind::LineTest,
                                        InteractiveTestWindow(doc, channels, std::move(processed), csvFile));
                QMdiSubWindow* window = displays->CreateFrame(WindowKind::LineTest, frame.Area());
                if (window)
                    window->showMaximized();
                return window != nullptr;
            },
        .closeWindow =
            [displays] {
                displays->DestroyFrame(WindowKind::LineTest);
                // The maker answers this run, which ends here.
                displays->SetFrameMaker(WindowKind::LineTest, {});
            },
        .moveCursor =
            [displays](int steps) {
                using To = DisplayCmd::ScrollTraces::To;
                for (int i = 0; i < std::abs(steps); ++i)
                    displays->Post(WindowKind::LineTest, DisplayCmd::ScrollTraces{steps < 0 ? To::Back : To::Forward});
            },
        .report =
            [displays, bounce] {
                if (bounce) {
                    auto* window = ShownWindow<BounceTestWindow>(*displays);
                    return window ? window->ReportLines() : std::vector<std::string>{};
                }
                const auto* window = ShownWindow<LineTestWindow>(*displays);
                return window ? window->ReportLines() : std::vector<std::string>{};
            },
        .ask =
            [](const std::string& question) { return SendMessageBox(question, BoxButtons::YesNo) == BoxAnswer::Yes; },
        .log = [](const std::string& line) { PostLogLine(line); },
        .autoPrint = [&doc] { return doc.Params().m_bAutoPrintLog; },
        .setAutoPrint =
            [](bool on) {
                PostToFrame(FrameMsg::LogPrint{LogPrintCommand::ApplyLivePrint, {}, on});
            },
        .showStatistics =
            [&doc, displays, &frame] {
                auto* window = ShownWindow<BounceTestWindow>(*displays);
                if (!window)
                    return;
                int tests = 0;
                window->Visit([&](CPlotLineRudTest& plot) { tests = plot.TestCount(); });
                if (tests == 0)
                    return; // no geophone fitted yet: no statistics to show
                BounceWindowStats source(*window);
                CBounceStatDlg statistics(
                    {.source = source,
                     .tests = tests,
                     .cableName = doc.Params().m_CableParams.m_CableName,
                     .renameCable =
                         [&doc](const std::string& name) {
                             doc.Params().m_CableParams.m_CableName = name;
                             doc.PublishParams();
                         },
                     .folder = CTestDriver::TestResultsFolder(),
                     .ask = [&frame](
                                const std::string& question) { return Confirm(&frame, question, BoxDefault::Second); },
                     .tell = [&frame](const std::string& message) { ShowMessage(&frame, message, BoxIcon::Error); },
                     .view = ViewTextFile},
                    &frame);
                statistics.DoModal();
            },
    };
    RunInteractiveLineTest(doc.Params().m_iGeophoneTestSel, std::move(dialog), &frame);
    if (csvFile->written && !csvFile->name.empty())
        PostLogLine(fmt::sprintf("Last Interactive Test Saved at %s\n", csvFile->name));
}

void AddInstrumentTestCommands(CommandTable& table, InstrumentTestLinks links)
{
    for (const CommandId id : {CommandId::RunInstrumentTests, CommandId::RunInstrumentTestsHotKey})
        table
            .Add(id,
                 [links](CLogDoc& doc) {
                     SendFrameCommand(CommandId::RestoreVisibleWindows);
                     RunInstrumentTests(doc, links, TestRunMode::Instrument);
                 })
            .TalksToBoards();
    table
        .Add(CommandId::RunGeophoneTests,
             [links](CLogDoc& doc) {
                 RunGeophoneTests(doc, {
                                           .boardsConnected =
                                               [&] {
                                                   return links.boards && links.boards() &&
                                                          !doc.GetServices().run.noBoards &&
                                                          doc.Config().GetTotalChannels() > 0;
                                               },
                                           // Its own disarming and memory question find nothing left to do.
                                           .scripted = [&](TestRunMode mode) { RunInstrumentTests(doc, links, mode); },
                                           .interactive = [&] { RunInteractiveGeophoneTest(doc, links); },
                                       });
             })
        .Guard("CANNOT RUN GEOPHONE TEST WHILE ACQUIRING OR BUSY");
}
