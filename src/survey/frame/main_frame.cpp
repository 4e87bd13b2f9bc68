#include "survey/frame/main_frame.h"

#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "core/settings/registry.h"
#include "core/system/program_version.h"
#include "devices/alarms/quillane_alarm.h"
#include "dialogs/acquisition/acq_stack_dlg.h"
#include "dialogs/network/network_commands.h"
#include "dialogs/processing/processing_dialogs.h"
#include "dialogs/storage/tape_status_bar.h"
#include "display/display_windows.h"
#include "geometry/spread/geometry_tool_bar.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/params/params.h"
#include "network/slave_driver.h"
#include "platform/drives.h"
#include "platform/home.h"
#include "platform/qt_text.h"
#include "survey/commands/script_commands.h"
#include "survey/commands/topics.h"
#include "survey/dialogs/log_printer_dlg.h"
#include "survey/frame/frame_sounds.h"
#include "survey/frame/main_menu.h"
#include "survey/frame/spread_bridge.h"
#include "survey/frame/status_panes.h"
#include "survey/log/log_printer.h"
#include "survey/log/log_view.h"
#include "survey/log_doc.h"
#include "widgets/common/notice_dialogs.h"
#include "widgets/message_dialog.h"
#include "widgets/modal_wait.h"
#include "widgets/wait_cursor.h"
#include "widgets/window_placement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>

namespace {

constexpr const char* kLogPlacementName = "LogWnd";

struct HotKey {
    QKeySequence keys;
    CommandId id;
};

// The keys that work wherever the operator is in the main window, but not in a dialog. A digit works on the keypad
// too.
std::vector<HotKey> HotKeys()
{
    std::vector<HotKey> keys;
    const CommandId digits[] = {CommandId::RestoreVisibleWindows,
                                CommandId::ArmDisarm,
                                CommandId::ClearMemory,
                                CommandId::ShotLocation,
                                CommandId::MaximizeNoiseMonitorHotKey,
                                CommandId::MaximizeShotHotKey,
                                CommandId::AutoScaleTraces,
                                CommandId::Save,
                                CommandId::PrintShotRecord,
                                CommandId::QcCorrelate};
    for (int digit = 0; digit <= 9; ++digit) {
        keys.push_back({QKeySequence(static_cast<Qt::Key>(Qt::Key_0 + digit)), digits[digit]});
        keys.push_back({QKeySequence(QKeyCombination(Qt::KeypadModifier, static_cast<Qt::Key>(Qt::Key_0 + digit))),
                        digits[digit]});
    }
    const HotKey others[] = {
        {QKeySequence(Qt::Key_T), CommandId::ManualTrigger},
        {QKeySequence(Qt::Key_R), CommandId::ToggleTestRelay},
        {QKeySequence(Qt::Key_M), CommandId::RedrawGeometry},
        {QKeySequence(Qt::CTRL | Qt::Key_F), CommandId::EditSelectedDisplayScript},
        {QKeySequence(Qt::CTRL | Qt::Key_S), CommandId::DisplayScript},
        {QKeySequence(Qt::CTRL | Qt::Key_T), CommandId::StreamerNoiseTest},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), CommandId::RunInstrumentTestsHotKey},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_D), CommandId::DebuggerHotKey},
        {QKeySequence(Qt::CTRL | Qt::Key_1), CommandId::RollRightUp},
        {QKeySequence(Qt::CTRL | Qt::Key_End), CommandId::RollRightUp},
        {QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1)), CommandId::RollRightUp},
        {QKeySequence(Qt::CTRL | Qt::Key_7), CommandId::RollLeftDown},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), CommandId::RollLeftDown},
        {QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_7)), CommandId::RollLeftDown},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), CommandId::PlusKey},
        {QKeySequence(Qt::SHIFT | Qt::Key_Equal), CommandId::PlusKey},
        {QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)),
         CommandId::ControlPlusKey},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal), CommandId::ControlPlusKey},
    };
    keys.insert(keys.end(), std::begin(others), std::end(others));
    return keys;
}

} // namespace

CMainFrame::CMainFrame(CInitInfo& config, RunState& run)
    : m_config(config), m_run(run), m_commands(MakeCommandTable()), m_area(new QMdiArea)
{
    setObjectName("mainFrame");
    m_area->setObjectName("workArea");
    // A window larger than the area, or moved past its edge, can still be reached.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    m_menu = std::make_unique<MainMenu>(*this);
    m_status = new FrameStatusBar;
    setStatusBar(m_status);
    m_tapeStatus = new CTapeStatus;
    m_tapeBar = new QToolBar("Tape Status");
    m_tapeBar->setObjectName("tapeStatusBar");
    m_tapeBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_tapeBar->addWidget(m_tapeStatus);
    addToolBar(Qt::TopToolBarArea, m_tapeBar);
    m_tapeBar->hide();
    m_spreadDocument = std::make_unique<FrameSpreadDocument>(*this);
    m_geometryBar = new CGeometryToolBarDlg(*m_spreadDocument, this);
    addDockWidget(Qt::BottomDockWidgetArea, m_geometryBar);
    m_geometryBar->hide();
    m_geometryBar->OnHeightChange([this] {
        if (m_geometryBar->isVisible() && !m_geometryBar->isFloating())
            m_barHeightChanging = size();
    });
    UpdateTitle();

    // The keys take the frame's action, which no dialog shares; Tab is kept from the focus chain.
    for (const HotKey& key : HotKeys()) {
        auto* shortcut = new QShortcut(key.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, id = key.id] { RunCommand(id); });
    }
    auto* tab = new QShortcut(QKeySequence(Qt::Key_Tab), this);
    connect(tab, &QShortcut::activated, this, [this] { RunCommand(CommandId::NextWindow); });

    auto* statusTimer = new QTimer(this);
    connect(statusTimer, &QTimer::timeout, this, [this] { RefreshStatus(); });
    statusTimer->start(1000);

    // Until a placement is stored, the frame takes most of the screen, and never less than the 1024 x 768 that the
    // dialogs are laid out for.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = (area.size() * 9 / 10).expandedTo(QSize(1024, 740)).boundedTo(area.size());
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area));
    } else {
        resize(1024, 740);
    }
    CWndPlacement().RestoreWindow(kPlacementName, *this);

    m_heldKeys = std::make_unique<HeldFunctionKeys>();
    m_scriptEditors = std::make_unique<ProcessingDialogs>(
        *this, *m_heldKeys, [this] { return m_survey ? MakeThresholdGraphSource(*m_survey) : ThresholdGraphSource(); });
    QApplication::instance()->installEventFilter(this);
    // The wave files lie beside the program; the output is the system's own unless the settings name another.
    m_sounds =
        std::make_unique<FrameSounds>(ProgramFolder() / "sounds", GetRegSectionString("Sound", "Device", "default"));
    m_logPrinter = std::make_unique<LogPrinter>();
    FrameMailbox().Open([this](FrameMessage& message) { return Handle(message); });
}

CMainFrame::~CMainFrame()
{
    QApplication::instance()->removeEventFilter(this);
    FrameMailbox().Close();
    // The bar's display reads the survey through the bridge, which goes first.
    delete m_geometryBar;
    m_geometryBar = nullptr;
    if (m_logWindow)
        CWndPlacement().StoreWindow(kLogPlacementName, *m_logWindow);
    CWndPlacement().StoreWindow(kPlacementName, *this);
}

void CMainFrame::SetServices(Services* services)
{
    m_services = services;
}

void CMainFrame::SetSurvey(CLogDoc* survey)
{
    // The log window shows the survey's log, which goes with the survey.
    if (survey != m_survey && m_logWindow) {
        CWndPlacement().StoreWindow(kLogPlacementName, *m_logWindow);
        delete m_logWindow;
        m_logWindow = nullptr;
        m_logView = nullptr;
    }
    if (survey != m_survey && m_survey) {
        m_survey->Log().SetLineListener({});
        m_logPrinter->SetLive(false, {});
    }
    if (survey != m_survey && survey) {
        // The log prints as it grows when the survey says so.
        survey->Log().SetLineListener([this](std::string_view line) { m_logPrinter->PrintLine(line); });
        const CParams& p = survey->Params();
        if (p.m_bAutoPrintLog)
            m_logPrinter->SetLive(true, p.m_LogPrinter);
    }
    m_survey = survey;
    if (survey && !m_logWindow)
        CreateLogWindow();
    if (m_logView)
        m_logView->LogChanged();
    UpdateTitle();
    RefreshStatus();
}

void CMainFrame::CreateLogWindow()
{
    m_logView = new LogView(m_survey->Log());
    m_survey->Log().SetChangeListener([this] {
        if (m_logView)
            m_logView->LogChanged();
    });
    m_logView->OnRightClick([this] { RunCommand(CommandId::LogParameters); });
    m_logWindow = m_area->addSubWindow(m_logView);
    m_logWindow->setObjectName("logWindow");
    m_logWindow->setWindowTitle("Log Window");
    m_logWindow->resize(m_area->size() / 2);
    CWndPlacement().RestoreWindow(kLogPlacementName, *m_logWindow);
    m_logWindow->setVisible(m_config.m_Windows.m_bShowLogWnd);
    if (m_logWindow->isVisible())
        m_logView->setFocus();
}

void CMainFrame::FitWindows()
{
    const QRect space(QPoint(), m_area->viewport()->size());
    if (space.isEmpty())
        return;
    for (QMdiSubWindow* window : m_area->subWindowList()) {
        if (window->isMaximized() || window->isMinimized())
            continue;
        QRect place = window->geometry();
        place.setSize(place.size().boundedTo(space.size()));
        place.moveTo(std::clamp(place.x(), 0, space.width() - place.width()),
                     std::clamp(place.y(), 0, space.height() - place.height()));
        window->setGeometry(place);
    }
}

void CMainFrame::FollowGeometryBar(const QResizeEvent& area)
{
    // Only a change of the bar's own: a frame resized by the operator leaves the windows where they are.
    const bool followed = m_barHeightChanging == size();
    m_barHeightChanging.reset();
    const int from = area.oldSize().height();
    const int to = area.size().height();
    if (!followed || from <= 0 || to <= 0 || from == to || area.oldSize().width() != area.size().width())
        return;
    const auto scaled = [from, to](int y) {
        return static_cast<int>((static_cast<long long>(y) * to + from / 2) / from);
    };
    for (QMdiSubWindow* window : m_area->subWindowList()) {
        if (window->isMaximized() || window->isMinimized())
            continue;
        const QRect place = window->geometry();
        const int top = scaled(place.top());
        window->setGeometry(place.x(), top, place.width(), scaled(place.top() + place.height()) - top);
    }
}

void CMainFrame::StoreWindowOrder() const
{
    StoreStackingOrder(kPlacementName, *m_area);
}

void CMainFrame::StoreWindowPlaces()
{
    if (m_logWindow)
        CWndPlacement().StoreWindow(kLogPlacementName, *m_logWindow);
    CWndPlacement().StoreWindow(kPlacementName, *this);
    StoreWindowOrder();
}

void CMainFrame::BringToFront(QMdiSubWindow* window)
{
    if (!window || !window->isVisible())
        return;
    if (!window->isMinimized())
        m_area->setActiveSubWindow(window);
    window->raise();
}

void CMainFrame::RestoreWindowOrder()
{
    RestoreStackingOrder(kPlacementName, *m_area);
}

void CMainFrame::ShowLogWindow(bool show)
{
    if (!m_logWindow)
        return;
    if (show) {
        m_logWindow->showNormal();
        m_area->setActiveSubWindow(m_logWindow);
    } else {
        if (m_area->activeSubWindow() == m_logWindow)
            m_area->activateNextSubWindow();
        m_logWindow->hide();
    }
    m_config.m_Windows.m_bShowLogWnd = show;
    m_config.StoreWindowInfo();
}

void CMainFrame::ShowTapeStatusBar(bool show)
{
    m_tapeBar->setVisible(show);
}

bool CMainFrame::IsTapeStatusBarShown() const
{
    return m_tapeBar->isVisible();
}

void CMainFrame::ShowGeometryToolBar(bool show)
{
    const bool shown = m_geometryBar->isVisible();
    m_geometryBar->setVisible(show);
    if (show)
        m_geometryBar->Display().StartTimer();
    // The bar takes its height from the windows once the frame has laid it out: those that no longer fit move in.
    if (show && !shown)
        QTimer::singleShot(0, this, [this] { FitWindows(); });
}

bool CMainFrame::IsGeometryToolBarShown() const
{
    return m_geometryBar->isVisible();
}

void CMainFrame::RedrawGeometry()
{
    m_geometryBar->RedrawGeometry();
}

bool CMainFrame::IsLogWindowShown() const
{
    return m_logWindow && m_logWindow->isVisible();
}

void CMainFrame::UpdateTitle()
{
    const std::string survey = m_survey ? " - " + m_survey->GetTitle() : std::string();
    setWindowTitle(ToQString(fmt::sprintf("Quarvel Controller %s RTM Release%s", std::string(kVersionText), survey)));
}

bool CMainFrame::IsEnabled(CommandId id) const
{
    if (id == CommandId::CloseController)
        return true;
    const CommandTable::Command* command = m_commands.Find(id);
    return command && m_survey && (!command->enabled || command->enabled(*m_survey));
}

bool CMainFrame::IsChecked(CommandId id) const
{
    const CommandTable::Command* command = m_commands.Find(id);
    return command && m_survey && command->checked && command->checked(*m_survey);
}

void CMainFrame::RunCommand(CommandId id)
{
    if (id == CommandId::CloseController) {
        // A console unit is switched off with the controller.
        if (m_survey && !m_survey->CloseSurvey())
            return;
        if (m_run.consoleUnit)
            m_run.shutDownAtExit = true;
        close();
        return;
    }
    const CommandTable::Command* command = m_commands.Find(id);
    if (!command || !IsEnabled(id))
        return;
    // A command that waits for the boards must not be entered again from the events that its wait lets through.
    if (m_waits > 0 || (command->talksToBoards && m_boardCommandsRunning > 0)) {
        m_deferredCommands.push_back(id);
        return;
    }
    if (command->refuseWhen && command->refuseWhen(*m_survey)) {
        PostMessageBox(command->refusalBeforeGuard);
        return;
    }
    if (command->refusal && !WaitWhileAcquisitionBusy(command->logsRefusal ? std::string() : *command->refusal)) {
        if (command->logsRefusal)
            FormatLogMessage("%s\n", *command->refusal);
        return;
    }
    if (command->talksToBoards)
        ++m_boardCommandsRunning;
    command->run(*m_survey);
    if (command->talksToBoards)
        --m_boardCommandsRunning;
    if (m_survey)
        m_survey->PublishParams();
    RedrawGeometry();
    RefreshStatus();
    RunDeferredCommands();
}

void CMainFrame::RunPostedCommand(CommandId id)
{
    // Posted commands wait only for one that talks to the boards, never for a dialog or a message box.
    if (m_waits > 0 || m_boardCommandsRunning > 0)
        m_deferredCommands.push_back(id);
    else
        RunCommand(id);
}

void CMainFrame::RunDeferredCommands()
{
    if (m_waits > 0 || m_boardCommandsRunning > 0 || m_deferredCommands.empty())
        return;
    const CommandId next = m_deferredCommands.front();
    m_deferredCommands.pop_front();
    QTimer::singleShot(0, this, [this, next] {
        RunCommand(next);
        RunDeferredCommands();
    });
}

bool CMainFrame::WaitWhileAcquisitionBusy(const std::string& refusal)
{
    BoardCommands* boards = m_services ? m_services->boards : nullptr;
    if (m_run.noBoards || m_config.GetNumLines() == 0 || !boards)
        return true;
    const WaitCursor wait;
    for (int attempt = 0; attempt < 200 && boards->IsAcquiring(); ++attempt)
        QThread::msleep(50);
    if (!boards->IsAcquiring())
        return true;
    if (!refusal.empty())
        PostMessageBox(refusal);
    return false;
}

bool CMainFrame::WaitForReady(const std::string& refusal, std::chrono::milliseconds timeout)
{
    const bool ready = WaitUntil([](const BoardCommands& boards) { return boards.IsReady(); }, timeout);
    if (!ready && !refusal.empty())
        PostMessageBox(refusal);
    return ready;
}

bool CMainFrame::WaitUntil(const std::function<bool(const BoardCommands&)>& done, std::chrono::milliseconds timeout)
{
    BoardCommands* boards = m_services ? m_services->boards : nullptr;
    if (m_run.noBoards || m_config.GetNumLines() == 0 || !boards)
        return true;
    const WaitCursor wait;
    ++m_waits;
    const auto tests = timeout.count() / 50 + 2;
    bool ready = false;
    for (long long test = 0; test < tests && !(ready = done(*boards)); ++test) {
        m_status->ShowAcquisition("BUSY", StatusColour::Yellow);
        // Lines for the log and the status keep coming; the operator's own input waits.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(test + 2 == tests ? static_cast<unsigned long>(timeout.count() % 50) : 50);
    }
    --m_waits;
    RunDeferredCommands();
    return ready;
}

void CMainFrame::RequestRestart(bool useNewParams)
{
    if (!m_beforeRestartRequest)
        m_beforeRestartRequest = Restart{m_run.restartAtExit, GetRegSectionInt("Program", "UseNewParam", 0)};
    m_run.restartAtExit = true;
    if (useNewParams)
        WriteRegSectionInt("Program", "UseNewParam", 1);
    QTimer::singleShot(0, this, [this] { close(); });
}

void CMainFrame::UndoRestartRequest()
{
    if (!m_beforeRestartRequest)
        return;
    m_run.restartAtExit = m_beforeRestartRequest->restartAtExit;
    WriteRegSectionInt("Program", "UseNewParam", m_beforeRestartRequest->useNewParam);
    m_beforeRestartRequest.reset();
}

void CMainFrame::SetStatusText(const std::string& text)
{
    m_status->showMessage(ToQString(text));
    m_status->repaint();
}

void CMainFrame::RefreshStatus()
{
    if (!m_survey || m_waits != 0)
        return;
    const StatusTexts texts = ComposeStatus(*m_survey);
    if (texts.acquisition.stopLoops && m_sounds && m_sounds->IsLooping())
        m_sounds->StopLoop();
    if (BoardCommands* boards = m_services ? m_services->boards : nullptr; boards && texts.acquisition.settle)
        boards->SettleNoiseMonitor(texts.acquisition.settle->from, texts.acquisition.settle->to);
    m_status->Show(texts);
    // The shot window's header tells the record's state too: when a save or a read changes it, the window says so.
    if (texts.dataState != std::exchange(m_shownDataState, texts.dataState) && m_services && m_services->displays)
        m_services->displays->Post(WindowKind::Shot, DisplayCmd::Redraw{});
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_survey && !m_survey->CloseSurvey()) {
        UndoRestartRequest();
        event->ignore();
        return;
    }
    m_beforeRestartRequest.reset();
    event->accept();
    QMainWindow::closeEvent(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_area->viewport()) {
        FollowGeometryBar(static_cast<const QResizeEvent&>(*event));
        return false;
    }
    // Keys of this window, not of a dialog. A key that is not taken goes from the focus up to its parents, and is
    // looked at on the way once.
    if (event->type() != QEvent::KeyPress || !m_survey || event == m_keyPassedOn || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    ScriptHotKey hotKey;
    switch (key.key()) {
    case Qt::Key_Up: hotKey.key = ScriptHotKey::Key::Up; break;
    case Qt::Key_Down: hotKey.key = ScriptHotKey::Key::Down; break;
    case Qt::Key_Left: hotKey.key = ScriptHotKey::Key::Left; break;
    case Qt::Key_Right: hotKey.key = ScriptHotKey::Key::Right; break;
    default: break;
    }
    hotKey.functionKey = HeldFunctionKeys::FunctionKeyOf(key.key());
    if (!hotKey.functionKey)
        hotKey.functionKey = m_heldKeys->FirstHeld();
    hotKey.ctrl = key.modifiers().testFlag(Qt::ControlModifier);
    hotKey.shift = key.modifiers().testFlag(Qt::ShiftModifier);
    if (!hotKey.functionKey || !HandleScriptHotKey(*m_survey, hotKey))
        return false;
    m_survey->PublishParams();
    // With Alt the key goes on to the menus as well.
    if (!key.modifiers().testFlag(Qt::AltModifier))
        return true;
    m_keyPassedOn = event;
    QTimer::singleShot(0, this, [this] { m_keyPassedOn = nullptr; });
    return false;
}

int CMainFrame::ShowBox(const FrameMsg::ShowBox& box)
{
    if (box.single && m_singleBoxOpen)
        return static_cast<int>(BoxAnswer::Cancel);
    const bool single = box.single;
    if (single)
        m_singleBoxOpen = true;
    const BoxAnswer answer = ShowFrameBox(this, box);
    if (single)
        m_singleBoxOpen = false;
    return static_cast<int>(answer);
}

int CMainFrame::ShowWarning(const FrameMsg::AlarmWarning& warning)
{
    const int code = static_cast<int>(warning.alarm);
    const bool switchable = code >= 1 && code <= kAlarmKinds;
    if (!switchable && warning.alarm != AlarmCode::Notice) {
        PostMessageBox("Unknown warning code.");
        return 1;
    }
    if (m_survey)
        m_survey->Log().CountWarning(warning.alarm);
    // The text ends with two blanks and the time of day.
    std::string text = warning.text.substr(0, 511);
    text = text.substr(0, text.find('\n'));
    const std::size_t cut = text.size() > 9 ? text.size() - 9 : 0;
    const std::string message = text.substr(0, cut);
    const std::string time = text.substr(cut);

    // A second warning of a kind whose dialog is open only brings it up to date.
    if (const auto open = m_openWarnings.find(warning.alarm); open != m_openWarnings.end()) {
        if (auto* label = open->second->findChild<QLabel*>("message"))
            label->setText(ToQString(message));
        if (auto* label = open->second->findChild<QLabel*>("time"))
            label->setText(ToQString(time));
        open->second->repaint();
        return 0;
    }
    const bool offered = switchable && m_services;
    CWarningDlg dialog(message, time, {offered, offered, offered}, this);
    AlarmSwitches* switches = offered ? &m_services->params.Live().Alarm(warning.alarm) : nullptr;
    if (switches) {
        const std::pair<const char*, bool> boxes[] = {{"disableVisual", switches->visualWarn},
                                                      {"disableSound", switches->sound},
                                                      {"disableAlarmBox", switches->phone}};
        for (const auto& [name, on] : boxes)
            if (auto* box = dialog.findChild<QAbstractButton*>(name))
                box->setChecked(!on);
    }
    m_openWarnings[warning.alarm] = &dialog;
    const bool accepted = dialog.DoModal();
    m_openWarnings.erase(warning.alarm);
    if (accepted && switches && m_services) {
        // The set may have been replaced while the dialog was open.
        AlarmSwitches& now = m_services->params.Live().Alarm(warning.alarm);
        now.visualWarn = !dialog.Disabled().visual;
        now.sound = !dialog.Disabled().sound;
        now.phone = !dialog.Disabled().alarmBox;
        m_services->params.Publish();
    }
    return 0;
}

int CMainFrame::AskUnstack(const FrameMsg::AskUnstack& ask)
{
    // The acquisition waits until the box is closed, the automatic one's too, and no shot comes meanwhile.
    std::optional<CQuillaneAlarm::ShotHold> held;
    if (CQuillaneAlarm* alarm = m_services ? m_services->driver.Watchdog() : nullptr)
        held.emplace(*alarm);
    if (ask.automatic) {
        ShowMessage(this, "Pilot QC below Threshold.\nData Has Been Unstacked Automatically");
        return 1;
    }
    CUnstackDlg question(ask.delaySeconds, this);
    return question.DoModal() ? 1 : 0;
}

void CMainFrame::RunLogPrintCommand(const FrameMsg::LogPrint& print)
{
    if (!m_survey)
        return;
    CParams& p = m_survey->Params();
    if (print.autoPrint)
        p.m_bAutoPrintLog = *print.autoPrint;
    switch (print.command) {
    case LogPrintCommand::ApplyLivePrint: m_logPrinter->SetLive(p.m_bAutoPrintLog, p.m_LogPrinter); break;
    case LogPrintCommand::PrinterSetup:
        if (CLogPrinterDlg(p.m_LogPrinter, this).DoModal()) {
            m_survey->SaveParameterFiles();
            if (m_logPrinter->IsLive())
                m_logPrinter->SetLive(true, p.m_LogPrinter);
        }
        break;
    case LogPrintCommand::PrintLog:
        m_logPrinter->PrintFile(ResolvePath(m_survey->Log().StoredPath()), print.request, p.m_LogPrinter);
        break;
    }
}

namespace {

// The messages by which the program opens a window of its own accord, not at the operator's asking: the board status
// that the status polling finds wanting. Boxes and dialogs that ask something are modal themselves and come on top.
bool OpensWindow(const FrameMessage& message)
{
    return std::holds_alternative<FrameMsg::ShowBoardStatus>(message);
}

} // namespace

// A window that opened over a modal box or dialog would hide the question and take none of the input that the box
// blocks, its Close button and Escape included: it waits until the box is answered, and the box keeps the focus.
void CMainFrame::HandleAfterModal(FrameMessage message)
{
    const auto same =
        std::ranges::find_if(m_afterModal, [&](const FrameMessage& kept) { return kept.index() == message.index(); });
    if (same != m_afterModal.end()) {
        *same = std::move(message);
        return;
    }
    m_afterModal.push_back(std::move(message));
    if (m_afterModal.size() > 1)
        return;
    WhenNoModal(this, [this] {
        for (FrameMessage& kept : std::exchange(m_afterModal, {}))
            Handle(kept);
    });
}

int CMainFrame::Handle(FrameMessage& message)
{
    if (OpensWindow(message) && QApplication::activeModalWidget()) {
        HandleAfterModal(std::move(message));
        return 1;
    }
    return std::visit(
        Overloaded{
            [this](FrameMsg::RecordReady& ready) {
                if (m_survey)
                    m_survey->LogShotRecord(ready.element, ready.fileNumber);
                RedrawGeometry();
                return 0;
            },
            [this](FrameMsg::SavedMarkChanged&) {
                // The shot window's header tells the mark of the record that it shows.
                if (m_services && m_services->displays)
                    m_services->displays->Post(WindowKind::Shot, DisplayCmd::Redraw{});
                return 0;
            },
            [this](FrameMsg::LogLine& line) {
                if (m_survey) {
                    m_survey->Log().SetFileStatus(line.fileNumber, line.text);
                    if (line.verdict)
                        m_survey->Log().Sync();
                    // A file's status comes once its writer is done with it.
                    if (line.fileNumber > 0)
                        m_survey->KeepNextFileNumber();
                } else
                    AppendErrorLogLine("%s", line.text);
                return 0;
            },
            [this](FrameMsg::LogUpdate& update) {
                if (m_survey) {
                    if (update.alarm != AlarmCode::None)
                        m_survey->Log().CountWarning(update.alarm);
                    m_survey->Log().WriteLogFileText(update.text);
                }
                return 0;
            },
            [](FrameMsg::ErrorLogLine& line) {
                AppendErrorLogLine("%s", line.text);
                return 0;
            },
            [this](FrameMsg::ShowBox& box) { return ShowBox(box); },
            [this](FrameMsg::AlarmWarning& warning) { return ShowWarning(warning); },
            [this](FrameMsg::AskUnstack& ask) { return AskUnstack(ask); },
            [this](FrameMsg::ShowBoardStatus& board) {
                if (!m_services)
                    return 0;
                ShowConfigurationStatus(this, m_services->driver, BoardSelection{board.line, board.board});
                return 1;
            },
            [this](FrameMsg::Command& command) {
                RunPostedCommand(command.id);
                return 0;
            },
            [this](FrameMsg::TapeStatus& status) {
                m_tapeStatus->Apply(status);
                return 0;
            },
            [this](FrameMsg::LogPrint& print) {
                RunLogPrintCommand(print);
                return 0;
            },
            [this](FrameMsg::Sound& sound) {
                if (!m_survey)
                    return 1;
                return m_sounds->Command(sound.command, m_survey->Params().m_bUseSimpleSound) ? 0 : 1;
            },
            [](FrameMsg::RunDialog& dialog) { return dialog.run ? dialog.run() : 0; },
            [this](FrameMsg::PrintDataWindows&) {
                if (DisplayWindows* displays = m_services ? m_services->displays : nullptr)
                    for (const WindowKind kind : {WindowKind::Shot, WindowKind::Spectral, WindowKind::Noise}) {
                        displays->UpdateSettings(kind);
                        displays->Post(kind, DisplayCmd::Print{});
                    }
                return 0;
            },
            [this](FrameMsg::Close&) {
                QTimer::singleShot(0, this, [this] { close(); });
                return 0;
            },
        },
        message);
}
