#include "tape/frame/tape_frame.h"

#include "core/logging/error_log.h"
#include "platform/text.h"
#include "tape/drives/tape_manager.h"
#include "widgets/message_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <fmt/printf.h>

#include <ctime>

namespace {

const char* const kParameterRows[] = {"TIME",
                                      "FILE",
                                      "LINE NUMBER",
                                      "NUMBER OF CHANNELS",
                                      "SAMPLE INTERVAL (ms)",
                                      "RECORD LENGTH (samples)",
                                      "TRIGGER DELAY (ms)",
                                      "1ST ACQUISITION FILTER",
                                      "2ND ACQUISITION FILTER",
                                      "MISC INFO",
                                      "FILE FORMAT"};

std::vector<std::string> ParameterValues(const CSeisData& record)
{
    std::tm local{};
    localtime_r(&record.m_TimeStamp, &local);
    char time[96] = {};
    std::strftime(time, sizeof time, "%A, %B %d, %Y at %H:%M:%S", &local);
    const bool segD = record.m_fileType == FileType::SegD;
    const std::string format = record.m_fileType == FileType::Seg2 ? "SEG-2"
                               : segD
                                   ? fmt::sprintf("SEG-D %d Revision %d", record.m_SegD.format, record.m_SegD.revision)
                                   : "SEG-Y";
    return {time,
            record.m_fileType == FileType::Seg2 ? record.m_FileName : fmt::sprintf("%d", record.m_nFileNumber),
            segD ? "0" : record.m_LineId,
            fmt::sprintf("%d", record.m_nChannels),
            fmt::sprintf("%.3f", record.m_nSampleIntervalNs / 1e6),
            fmt::sprintf("%d", record.m_nSamples),
            fmt::sprintf("%d", record.m_nDelayMs),
            record.m_Filters[0].GetText(),
            record.m_Filters[1].GetText(),
            record.m_SerialString,
            format};
}

QSpinBox* AddSpin(QToolBar& bar, const char* label, const char* name, int low, int high)
{
    bar.addWidget(new QLabel(QString(label) + " ", &bar));
    auto* spin = new QSpinBox(&bar);
    spin->setObjectName(name);
    spin->setRange(low, high);
    spin->setToolTip(label);
    bar.addWidget(spin);
    return spin;
}

} // namespace

CTapeFrame::CTapeFrame(std::unique_ptr<CTapeManager> drives, QWidget* parent)
    : QMainWindow(parent), m_drives(std::move(drives))
{
    setObjectName("tapeFrame");
    setWindowTitle("Tape");
    m_view = new CTapeView(
        m_doc, m_defaults, [this] { return m_busy; }, this);
    m_view->setObjectName("traceView");
    setCentralWidget(m_view);
    m_status = new QLabel(this);
    m_status->setObjectName("statusText");
    statusBar()->addWidget(m_status, 1);
    // A transfer is offered from tape to tape first, where there are drives.
    m_lastTransfer.sourceIsTape = m_lastTransfer.destinationIsTape = m_drives->Count() > 0;
    BuildMenus();
    BuildBars();
    RefreshCommands();
    resize(kPreferredSize);
    FrameMailbox().Open([this](FrameMessage& message) { return Handle(message); });
}

CTapeFrame::~CTapeFrame()
{
    // Workers that still ask the operator get their answer at once, and are then joined.
    FrameMailbox().Close();
    m_drives.reset();
}

void CTapeFrame::ShowOnScreen()
{
    // A window manager puts a title bar and borders around the window; a screen without room for them beside the
    // preferred size is taken whole, so that the status line stays on it.
    constexpr int kFrameAllowance = 64;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (area.width() >= kPreferredSize.width() + kFrameAllowance &&
        area.height() >= kPreferredSize.height() + kFrameAllowance) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, kPreferredSize, area));
        show();
    } else {
        showMaximized();
    }
}

std::string CTapeFrame::StatusText() const
{
    return m_status->text().toStdString();
}

void CTapeFrame::ShowStatus(const std::string& text)
{
    m_status->setText(QString::fromStdString(text));
}

int CTapeFrame::Handle(FrameMessage& message)
{
    return std::visit(
        [this](auto& content) -> int {
            using Kind = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<Kind, FrameMsg::ShowBox>) {
                // Over the progress window that waits for the worker, so that the window manager keeps the box on
                // top of it and the keyboard in it. Every box of this program answers a command that the operator
                // gave, whichever thread asks it: Enter takes its default answer, as on a box of the window's own.
                QWidget* modal = QApplication::activeModalWidget();
                MessageDialog box(content.text, content.style, modal ? modal : this);
                box.AcceptEnter();
                return static_cast<int>(box.Run());
            } else if constexpr (std::is_same_v<Kind, FrameMsg::RunDialog>) {
                return content.run();
            } else if constexpr (std::is_same_v<Kind, FrameMsg::Close>) {
                close();
                return 0;
            } else if constexpr (std::is_same_v<Kind, FrameMsg::LogLine> ||
                                 std::is_same_v<Kind, FrameMsg::ErrorLogLine>) {
                // This program keeps no survey log: what the record code tells the log, such as a SEG-Y file that
                // takes no more records, goes into the error log.
                AppendErrorLogLine("%s", std::string(TrimRight(content.text, "\r\n")));
                return 0;
            } else {
                return 0;
            }
        },
        message);
}

void CTapeFrame::BuildMenus()
{
    const auto add = [this](QMenu* menu, const char* text, std::function<void()> run,
                            std::function<bool()> enabled = {}, std::function<bool()> checked = {},
                            const QKeySequence& key = {}) {
        QAction* action = menu->addAction(text);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        if (enabled)
            m_enabledWhen.emplace_back(action, std::move(enabled));
        if (checked) {
            action->setCheckable(true);
            m_checkedWhen.emplace_back(action, std::move(checked));
        }
        return action;
    };
    const auto idle = [this] { return !m_busy; };
    const auto hasRecord = [this] { return NeedsRecord(); };
    const auto tapeReady = [this] { return !m_busy && m_doc.m_bTapeReady; };

    QMenu* file = menuBar()->addMenu("&File");
    m_commands["open"] = add(
        file, "&Open...", [this] { OpenFile(); }, idle, {}, QKeySequence("Ctrl+O"));
    m_commands["print"] = add(
        file, "&Print...", [this] { Print(); }, hasRecord, {}, QKeySequence("Ctrl+P"));
    add(
        file, "Print Pre&view", [this] { PrintPreview(); }, hasRecord);
    add(
        file, "P&rint Setup...", [this] { PrintSetup(); }, idle);
    add(
        file, "&Save Displayed Data To Ascii File", [this] { ExportText(); }, hasRecord);
    file->addSeparator();
    add(file, "E&xit", [this] { close(); });

    QMenu* tape = menuBar()->addMenu("&Tape");
    add(
        tape, "&Read Tape...", [this] { ReadTape(); }, [this] { return !m_busy && m_drives->Count() > 0; });
    m_commands["readNext"] = add(
        tape, "Read &Next", [this] { ReadTapeRelative(0); }, tapeReady);
    m_commands["readPrevious"] = add(
        tape, "Read &Previous", [this] { ReadTapeRelative(-3); }, tapeReady);
    m_commands["skipForward"] = add(
        tape, "Skip &Forward", [this] { ReadTapeRelative(m_doc.m_nSkipCount - 1); }, tapeReady);
    m_commands["skipBackward"] = add(
        tape, "Skip &Backward", [this] { ReadTapeRelative(-m_doc.m_nSkipCount - 2); }, tapeReady);
    m_commands["rewind"] = add(
        tape, "Re&wind Tape", [this] { RewindTape(); }, tapeReady);
    tape->addSeparator();
    add(
        tape, "&Transfer Files from Tape/Disk to Tape/Disk...", [this] { TransferFiles(); }, idle);

    QMenu* display = menuBar()->addMenu("&Display");
    m_commands["settings"] = add(
        display, "&Settings...", [this] { ShowSettings(); }, hasRecord);
    m_commands["agc"] = add(
        display, "&AGC", [this] { ToggleAgc(); }, hasRecord, [this] { return m_defaults.agc; });
    m_commands["normalize"] = add(
        display, "&Normalize", [this] { ToggleNormalize(); }, hasRecord, [this] { return m_defaults.normalize; });
    QMenu* style = display->addMenu("S&tyle");
    m_commands["variableArea"] = add(
        style, "&Variable Area", [this] { SetStyle(CStyle::kVariableArea); }, hasRecord,
        [this] { return m_defaults.window.style == CStyle::kVariableArea; });
    m_commands["wiggle"] = add(
        style, "&Wiggle", [this] { SetStyle(CStyle::kWiggle); }, hasRecord,
        [this] { return m_defaults.window.style == CStyle::kWiggle; });

    // On the Help menu and the main bar.
    QAction* about = m_commands["about"] = new QAction("&About Tape...", this);
    connect(about, &QAction::triggered, this, [this] { About(); });

    for (QMenu* menu : {file, tape, display, style})
        connect(menu, &QMenu::aboutToShow, this, [this] { RefreshCommands(); });
}

void CTapeFrame::BuildBars()
{
    const auto button = [this](QToolBar* bar, const char* text, const char* tip, std::function<void()> run,
                               std::function<bool()> enabled) {
        QAction* action = bar->addAction(text);
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        m_enabledWhen.emplace_back(action, std::move(enabled));
    };
    const auto segYFile = [this] { return !m_busy && m_doc.IsSegYDiskFile(); };

    // The bars carry the menus' own commands, so that their buttons are enabled and checked alike.
    const auto share = [this](QToolBar* bar, const char* command, const char* label, const char* tip) {
        QAction* action = m_commands.at(command);
        action->setIconText(label);
        action->setToolTip(tip);
        bar->addAction(action);
    };
    QToolBar* main = addToolBar("Main Toolbar");
    main->setObjectName("mainBar");
    share(main, "open", "Open", "Open a record file");
    share(main, "print", "Print", "Print the record");
    share(main, "about", "About", "About Tape");

    QToolBar* segY = addToolBar("Seg-Y Disk Toolbar");
    segY->setObjectName("segYBar");
    button(
        segY, "Next Record", "Next record of the SEG-Y file", [this] { ReadSegYRecord(false); }, segYFile);
    button(
        segY, "First Record", "First record of the SEG-Y file", [this] { ReadSegYRecord(true); }, segYFile);

    QToolBar* tape = addToolBar("Tape Toolbar");
    tape->setObjectName("tapeBar");
    share(tape, "readPrevious", "<", "Read previous");
    share(tape, "readNext", ">", "Read next");
    share(tape, "skipBackward", "<<", "Skip backward");
    share(tape, "skipForward", ">>", "Skip forward");
    share(tape, "rewind", "Rewind", "Rewind tape");
    tape->hide();

    QToolBar* agc = addToolBar("AGC Toolbar");
    agc->setObjectName("agcBar");
    share(agc, "agc", "AGC", "AGC on/off");
    share(agc, "normalize", "Normalize", "Normalize on/off");
    agc->hide();

    QToolBar* style = addToolBar("Style Toolbar");
    style->setObjectName("styleBar");
    share(style, "variableArea", "Area", "Variable area");
    share(style, "wiggle", "Wiggle", "Wiggle");
    share(style, "settings", "Settings", "Display settings");
    style->hide();

    m_gainBar = addToolBar("Gain Toolbar");
    m_gainBar->setObjectName("gainBar");
    m_gainChannel = AddSpin(*m_gainBar, "CHANNEL", "gainChannel", 1, 1);
    m_gain = AddSpin(*m_gainBar, "GAIN", "gain", 1, 150);
    m_agcWindow = AddSpin(*m_gainBar, "AGC", "agcWindow", 2, 10000);
    m_overlap = AddSpin(*m_gainBar, "OVERLAP", "overlap", 0, 12);
    m_agcWindow->setValue(m_defaults.agcWindow);
    connect(m_gainChannel, &QSpinBox::valueChanged, this, [this] { RefreshGainBar(); });
    connect(m_gain, &QSpinBox::valueChanged, this, [this](int gain) {
        if (!NeedsRecord() || !m_gain->hasFocus())
            return;
        const auto lock = m_doc.Record().Lock();
        const int trace = m_gainChannel->value() - 1;
        if (trace < m_doc.Record().m_nChannels &&
            m_view->Plot().Param().SetChannelGainDb(m_doc.Record().GetChannelNumber(trace), gain))
            m_view->update();
    });
    connect(m_agcWindow, &QSpinBox::valueChanged, this, [this](int window) {
        if (!m_agcWindow->hasFocus())
            return;
        m_defaults.agcWindow = window;
        m_view->SetAgc(m_defaults.agc, window);
    });
    connect(m_overlap, &QSpinBox::valueChanged, this, [this](int overlap) {
        if (!m_overlap->hasFocus())
            return;
        m_defaults.overlap = overlap;
        m_view->SetOverlap(overlap);
    });
    m_gainBar->hide();

    auto* dock = new QDockWidget("Acquisition Parameters", this);
    dock->setObjectName("parameterBar");
    m_parameters = new QTableWidget(static_cast<int>(std::size(kParameterRows)), 2, dock);
    m_parameters->setObjectName("parameters");
    m_parameters->setHorizontalHeaderLabels({"PARAMETERS", "VALUES"});
    m_parameters->verticalHeader()->hide();
    m_parameters->horizontalHeader()->setStretchLastSection(true);
    m_parameters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < m_parameters->rowCount(); ++row) {
        m_parameters->setItem(row, 0, new QTableWidgetItem(kParameterRows[row]));
        m_parameters->setItem(row, 1, new QTableWidgetItem());
    }
    m_parameters->resizeColumnToContents(0);
    dock->setWidget(m_parameters);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->hide();

    QMenu* view = menuBar()->addMenu("&View");
    for (QToolBar* bar : {main, segY, tape, agc, style, m_gainBar})
        view->addAction(bar->toggleViewAction());
    view->addAction(dock->toggleViewAction());
    QAction* status = view->addAction("&Status Bar");
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, statusBar(), &QWidget::setVisible);

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction(m_commands.at("about"));
}

void CTapeFrame::RefreshCommands()
{
    for (auto& [action, enabled] : m_enabledWhen)
        action->setEnabled(enabled());
    for (auto& [action, checked] : m_checkedWhen)
        action->setChecked(checked());
    const bool usable = NeedsRecord();
    for (QSpinBox* spin : {m_gainChannel, m_gain, m_agcWindow, m_overlap})
        spin->setEnabled(usable);
    if (usable) {
        m_gain->setEnabled(!m_defaults.normalize);
        m_agcWindow->setEnabled(m_defaults.agc);
    }
}

void CTapeFrame::RefreshParameterBar()
{
    const auto lock = m_doc.Record().Lock();
    if (!m_doc.HasData())
        return;
    const std::vector<std::string> values = ParameterValues(m_doc.Record());
    for (int row = 0; row < static_cast<int>(values.size()); ++row)
        m_parameters->item(row, 1)->setText(QString::fromStdString(values[static_cast<std::size_t>(row)]));
    // Nothing of a value is cut: the bar grows to the widest.
    m_parameters->resizeColumnsToContents();
    m_parameters->setMinimumWidth(m_parameters->columnWidth(0) + m_parameters->columnWidth(1) + 4);
}

void CTapeFrame::RefreshGainBar()
{
    const auto lock = m_doc.Record().Lock();
    const CSeisData& record = m_doc.Record();
    if (!m_doc.HasData())
        return;
    m_gainChannel->setRange(1, std::max(record.m_nChannels, 1));
    m_agcWindow->setRange(2, std::clamp(record.m_nSamples, 2, 32767));
    if (!m_gain->hasFocus()) {
        const int trace = m_gainChannel->value() - 1;
        // In decibels, as the plot labels its traces.
        const int gain = m_view->Plot().Param().GetChannelGainDb(record.GetChannelNumber(trace));
        m_gain->setValue(gain >= 1 && gain <= 150 ? gain : 150);
    }
    RefreshCommands();
}

void CTapeFrame::closeEvent(QCloseEvent* event)
{
    if (m_busy)
        ShowStatus("Waiting for the drive to complete its action...");
    event->accept();
}
