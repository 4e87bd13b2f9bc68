#include "survey/frame/main_menu.h"

#include "core/system/program_version.h"
#include "dialogs/devices/serial_setup.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "platform/clock.h"
#include "survey/frame/main_frame.h"
#include "survey/frame/status_panes.h"
#include "survey/log/setup_writers.h"
#include "survey/log_doc.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

MenuEntry Item(CommandId id, std::string text)
{
    return MenuItem{id, std::move(text)};
}

MenuEntry Separator()
{
    return MenuSeparator{};
}

MenuEntry Popup(std::string title, std::vector<MenuEntry> entries)
{
    return MenuPopup{std::move(title), std::move(entries)};
}

// The sample interval in the menu's way: ms above a tenth of one, otherwise microseconds.
std::pair<double, const char*> SampleInterval(const CParams& p)
{
    const double ms = p.GetSampleIntervalNs() / 1e6;
    return ms > 0.1 ? std::pair{ms, "ms"} : std::pair{ms * 1000, "us"};
}

const char* FileExtension(FileType type)
{
    switch (type) {
    case FileType::SegD: return "SGD";
    case FileType::SegY: return "SGY";
    default: return "DAT";
    }
}

std::string AcqTimingText(const CParams& p)
{
    const auto [interval, unit] = SampleInterval(p);
    const double delay = p.m_nDelay / 1000.0;
    if (p.IsCorrelating())
        return fmt::sprintf("&1 Sample Interval/Record Length \tSI %g%s, PL %gs, RL %gs, Delay %gs", interval, unit,
                            p.GetPilotLengthSec(), p.GetRecordLengthSec(), delay);
    return fmt::sprintf("&1 Sample Interval/Record Length \tSI %g%s, RL %gs, Delay %gs", interval, unit,
                        p.GetRecordLengthSec(), delay);
}

std::string StorageText(const CParams& p)
{
    std::string text = p.m_bAutoSave ? "&1 Storage Parameters \tAuto Save ON" : "&1 Storage Parameters \tAuto Save OFF";
    if (p.m_bSaveToDisk)
        text += fmt::sprintf(", Disk %s", p.m_DiskPath);
    if (p.m_bSaveToTape)
        text += ", Tape";
    return text + fmt::sprintf(", %d.%s", p.m_nNextFileNum.Get(), FileExtension(p.m_fileType));
}

const char* TraceStyleText(int style)
{
    switch (style) {
    case 0: return "Variable";
    case 1: return "Wiggle";
    default: return "Shaded";
    }
}

std::string ShotFiltersText(const CParams& p)
{
    if (!p.m_bShotDisplayFilter)
        return "&5 Display Filters \tOFF";
    std::string text = "&5 Display Filters \t";
    if (p.m_iShotHighCut != 0)
        text += fmt::sprintf("HIGH_CUT %d ", p.m_iShotHighCut);
    if (p.m_iShotLowCut != 0)
        text += fmt::sprintf("LOW_CUT %d ", p.m_iShotLowCut);
    if (p.m_iShotNotch != 0)
        text += fmt::sprintf("NOTCH_FREQUENCY %d ", p.m_iShotNotch);
    return text;
}

std::string PrintText(const char* item, int interval, const PrinterSetup& printer)
{
    if (interval < 1)
        return fmt::sprintf("%s \tAuto Print OFF", item);
    return fmt::sprintf("%s \tAuto Print ON, %s", item, printer.DeviceName());
}

std::string RollText(const CParams& p)
{
    const char* roll = p.m_iChannelAutoRollOnAutoSave == AutoRoll::RightOrUp    ? "AUTO ROLL RIGHT/UP ENABLE"
                       : p.m_iChannelAutoRollOnAutoSave == AutoRoll::LeftOrDown ? "AUTO ROLL LEFT/DOWN ENABLE"
                                                                                : "AUTO ROLL DISABLE";
    return fmt::sprintf("&4 Roll Parameters\t%s (Active Spread %d, Shot Inc %g)", roll, p.m_iChannelRollIncrement,
                        p.m_fShotIncrement);
}

std::string TriggerOptionsText(const CLogDoc& survey)
{
    const CParams& p = survey.Params();
    std::string mode = TriggerModeText(survey);
    if (p.m_triggerMode == TriggerMode::Standard)
        mode = "STANDARD TRIGGER";
    return fmt::sprintf(p.m_bAutoArm ? "&8 Trigger Options \tHoldoff %gs, AUTO ARM, Sensitivity %d, %s"
                                     : "&8 Trigger Options \tHoldoff %gs, MANUAL ARM, Sensitivity %d, %s",
                        p.m_iTriggerHoldoff / 100.0, p.m_nTriggerSensitivity, mode);
}

// The dialog offers Other and Refraction alone; the other modes come only from a stored parameter file.
std::string SurveyModeText(SurveyMode mode)
{
    switch (mode) {
    case SurveyMode::NonRefraction: return "&1 Survey Mode \tOther";
    case SurveyMode::Refraction: return "&1 Survey Mode \tRefraction";
    case SurveyMode::Downhole: return "&1 Survey Mode \tDownhole";
    case SurveyMode::Tomography: return "&1 Survey Mode \tTomography";
    }
    return "&1 Survey Mode \tUnknown";
}

} // namespace

const std::vector<MenuPopup>& MainMenuLayout()
{
    static const std::vector<MenuPopup> layout{
        {"&1 Survey",
         {
             Item(CommandId::NewSurvey, "&1 New Survey"),
             Item(CommandId::NewSurveyType, "&2 New Survey Type"),
         }},
        {"&2 Geom",
         {
             Item(CommandId::SurveyMode, "&1 Survey Mode"),
             Item(CommandId::GeophoneInterval, "&2 Geophone Interval"),
             Item(CommandId::GroupShotLocations, "&3 Group/Shot Locations"),
             Item(CommandId::RollParameters, "&4 Roll Parameters"),
         }},
        {"&3 Observer",
         {
             Item(CommandId::EditSurveyDescription, "&1 Edit Survey Description"),
             Item(CommandId::NewLineNumber, "&2 New Line Number"),
             Item(CommandId::EndOfLine, "&3 End Of Line"),
         }},
        {"&4 Acquisition",
         {
             Item(CommandId::AcqTiming, "&1 Sample Interval/Record Length"),
             Item(CommandId::AcqFilters, "&2 Acquisition Filters"),
             Item(CommandId::AcqCorrelation, "&3 Correlation"),
             Item(CommandId::StackOptions, "&4 Stack Options"),
             Separator(),
             Item(CommandId::SpecifyChannels, "&5 Specify Channels"),
             Item(CommandId::PreampGains, "&6 Preamp Gains"),
             Item(CommandId::StackPolarity, "&7 Stack Polarity"),
             Item(CommandId::TriggerOptions, "&8 Trigger Options"),
             Item(CommandId::NoiseSuppression, "&9 Noise Suppression"),
         }},
        {"&5 File",
         {
             Item(CommandId::StorageParameters, "&1 Storage Parameters"),
             Separator(),
             Item(CommandId::ReadDisk, "&2 Read Disk"),
             Item(CommandId::ReadNextDiskRecord, "&3 Read Next (SEG-Y Disk File)"),
             Item(CommandId::ReadDiskAndStack, "&4 Read Disk and Stack With Current Shot Window Data"),
             Separator(),
             Popup("&5 Read Tape",
                   {
                       Item(CommandId::ReadTapeNext, "&1 Next"),
                       Item(CommandId::ReadTapePrevious, "&2 Previous"),
                       Item(CommandId::ReadTapeSkipForward, "&3 Skip Forward"),
                       Item(CommandId::ReadTapeSkipBackward, "&4 Skip Backward"),
                       Item(CommandId::ReadTapeFile, "&5 File"),
                   }),
             Item(CommandId::EjectTape, "&6 Eject Tape"),
         }},
        {"&6 Display",
         {
             Popup("&1 Shot Parameters",
                   {
                       Item(CommandId::ShotDisplayBoundary, "&1 Display Boundary"),
                       Item(CommandId::ShotGainStyle, "&2 Gain Style"),
                       Item(CommandId::ShotTraceStyle, "&3 Trace Style"),
                       Item(CommandId::ShotDisplayGains, "&4 Display Gains"),
                       Item(CommandId::ShotDisplayFilters, "&5 Display Filters"),
                       Item(CommandId::DisplayScript, "&6 Advanced Display Script"),
                       Item(CommandId::DisplayCorrelation, "&7 Display Correlation"),
                   }),
             Popup("&2 Spectra Parameters",
                   {
                       Item(CommandId::SpectraDisplayBoundary, "&1 Display Boundary"),
                       Item(CommandId::SpectraTraceStyle, "&2 Trace Style"),
                       Item(CommandId::SpectraAnalysis, "&3 Analysis Parameters"),
                       Item(CommandId::SpectraDisplayGains, "&4 Display Gains"),
                   }),
             Item(CommandId::NoiseMonitorParameters, "&3 Noise Monitor Parameters"),
             Item(CommandId::GatherParameters, "&4 Gather Parameters"),
             Item(CommandId::TriggerParameters, "&5 Trigger Parameters"),
             Item(CommandId::NoiseParameters, "&6 Noise Parameters"),
             Item(CommandId::AuxParameters, "&7 Aux Parameters"),
             Item(CommandId::GeometryToolBarSettings, "&8 Geometry Tool Bar Display Setting"),
             Item(CommandId::PilotParameters, "&9 Pilot Parameters"),
         }},
        {"&7 DoSurvey",
         {
             Item(CommandId::ArmDisarm, "&1 Arm/Disarm\t1"),
             Item(CommandId::ClearMemory, "&2 Clear Memory\t2"),
             Item(CommandId::ShotLocation, "&3 Shot Location\t3"),
             Item(CommandId::MaximizeNoiseMonitorHotKey, "&4 Maximize Noise Monitor Window\t4"),
             Item(CommandId::MaximizeShotHotKey, "&5 Maximize Shot Window\t5"),
             Item(CommandId::AutoScaleTraces, "&6 Auto Scale Traces\t6"),
             Item(CommandId::Save, "&7 Save\t7"),
             Item(CommandId::PrintShotRecord, "&8 Print Shot Record\t8"),
             Item(CommandId::QcCorrelate, "&9 QC Correlate\t9"),
             Item(CommandId::RestoreVisibleWindows, "&0 Restore All  Windows But Hidden Windows\t0"),
             Item(CommandId::FreezeChannels, "&- Freeze Channels"),
             Item(CommandId::DataFilteringScript, "&Advanced Data Filtering/Script"),
             Item(CommandId::RollRightUp, "Roll &Right/Up\tCTRL+END"),
             Item(CommandId::RollLeftDown, "Roll &Left/Down\tCTRL+HOME"),
             Item(CommandId::VelocityAnalysis, "Velocity Analysis"),
             Separator(),
             Item(CommandId::HotKeysDescription, "Hot &Keys Description"),
         }},
        {"&8 Window",
         {
             Item(CommandId::MaximizeNoiseMonitor, "&1 Maximize Noise Monitor Window\t4"),
             Item(CommandId::MaximizeShot, "&2 Maximize Shot Window\t5"),
             Item(CommandId::MaximizeSpectra, "&3 Maximize Spectra Window"),
             Item(CommandId::MaximizeLog, "&4 Maximize Log Window"),
             Item(CommandId::MaximizeNoise, "&5 Maximize Noise Window"),
             Item(CommandId::MaximizeTrigger, "&6 Maximize Trigger Window"),
             Popup("Maximize Gather Window",
                   {
                       Item(CommandId::MaximizeGather1, "Maximize Gather Window &1"),
                       Item(CommandId::MaximizeGather2, "Maximize Gather Window &2"),
                       Item(CommandId::MaximizeGather3, "Maximize Gather Window &3"),
                   }),
             Item(CommandId::MaximizePilot, "Maximize &Pilot Window"),
             Separator(),
             Item(CommandId::TileHorizontally, "&7 Tile All Windows Horizontally"),
             Item(CommandId::TileVertically, "&8 Tile All Windows Vertically"),
             Item(CommandId::Cascade, "&9 Cascade All Windows"),
             Item(CommandId::RestoreVisibleWindows, "&0 Restore All Windows But Hidden Windows\t0"),
             Item(CommandId::RestoreAllWindows, "&Restore All Windows Including Hidden Windows"),
             Separator(),
             Item(CommandId::ViewTapeStatusBar, "View Tape Status &Bar"),
             Item(CommandId::ViewGeometryToolBar, "View &Geometry Tool Bar"),
             Item(CommandId::ViewNoiseMonitor, "View Noise &Monitor Window"),
             Item(CommandId::ViewShot, "View S&hot Window"),
             Item(CommandId::ViewSpectra, "View &Spectra  Window"),
             Item(CommandId::ViewLog, "View &Log Window"),
             Item(CommandId::ViewNoise, "View &Noise Window"),
             Item(CommandId::ViewTrigger, "View &Trigger/Gun Monitor Window"),
             Popup("View All Gather Window",
                   {
                       Item(CommandId::ViewGather1, "View Gather Window &1"),
                       Item(CommandId::ViewGather2, "View Gather Window &2"),
                       Item(CommandId::ViewGather3, "View Gather Window &3"),
                   }),
             Item(CommandId::ViewPilot, "View &Pilot Window"),
         }},
        {"&9 Answers",
         {
             Item(CommandId::PickBreaks, "&1 Pick Breaks"),
             Item(CommandId::SolveRefractionWithDelqa, "&2 Solve Refraction Using DELQA"),
             Item(CommandId::LaunchTomography, "&3 Launch Carnwell Orrin"),
         }},
        {"&0 Print",
         {
             Item(CommandId::ShotPrintParameters, "&1 Shot Print Parameters"),
             Item(CommandId::SpectraPrintParameters, "&2 Spectra Print Parameters"),
         }},
        {"&. System",
         {
             Item(CommandId::SetDateTimeUnits, "&1 Set Date/Time/Units"),
             Popup("&2 Sounds",
                   {
                       Item(CommandId::SoundShotReceived, "Shot Data &Received By Controller"),
                       Item(CommandId::SoundAcquiring, "&Acquisition In Progress"),
                       Item(CommandId::SoundSendingShot, "&Sending Shot Data In Progress"),
                       Separator(),
                       Item(CommandId::UseShortSound, "&Use Short Sound (BEEP through speaker)"),
                   }),
             Popup("&3 Test",
                   {
                       Item(CommandId::RunInstrumentTests, "&1 Run Instrument Tests"),
                       Item(CommandId::RunGeophoneTests, "&2 Run Geophone/Line Tests"),
                       Item(CommandId::RunEthernetTest, "&4 Run Ethernet Test"),
                       Item(CommandId::Debugger, "&5 Debugger"),
                       Item(CommandId::UpdateBoardBios, "&6 Update Acquisition Board Bios (LOADER)"),
                       Item(CommandId::ToggleTestRelay, "&7 Toggle Test Relay"),
                       Item(CommandId::StreamerNoiseTest, "&8 Streamer Noise Test\tCtrl-T"),
                       Item(CommandId::Calibrate, "&9 Calibrate"),
                       Item(CommandId::DebuggingFeatures, "Debugging &Features"),
                       Item(CommandId::GenerateTestSignal, "&Generate Test Signal"),
                       Separator(),
                       Item(CommandId::NetworkTuning, "&Network Performance Tuning"),
                       Item(CommandId::DiagnosticReport, "TroubleShooting: &Diagnostic Report"),
                       Item(CommandId::ResetAllParameters,
                            "TroubleShooting: &Reset All Parameters To Defaults When Program Restarts"),
                       Item(CommandId::IgnoreCrash, "&Do not Prompt To Start Controller With New Parameters"),
                   }),
             Item(CommandId::SelectRepeaterBoards, "&4 Select Repeater Board(s)"),
             Popup("&5 Serial I/O",
                   {
                       Item(CommandId::SerialInput, "&1 Serial Input I/O"),
                       Item(CommandId::SerialOutput, "&2 Serial Output I/O"),
                   }),
             Item(CommandId::ManualTrigger, "&6 Manual Trigger\tt"),
             Item(CommandId::ConfigurationStatus, "&7 Configuration Status"),
             Item(CommandId::AlarmsSetup, "&8 Alarms Setup"),
             Item(CommandId::CalibrationMode, "&9 Calibration Mode"),
             Item(CommandId::ChannelRemapping, "&Channel Remapping"),
             Item(CommandId::AdvancedAcqOptions, "&Advanced Acquisition Options"),
             Item(CommandId::NoiseMonitorOptions, "Noise Monitor Options"),
             Separator(),
             Item(CommandId::About, "&Version Number..."),
             Item(CommandId::CloseController, "&0 Close Controller"),
         }},
    };
    return layout;
}

std::optional<std::string> LiveMenuText(CommandId id, const CLogDoc& survey)
{
    const CParams& p = survey.Params();
    switch (id) {
    case CommandId::NewSurvey: return fmt::sprintf("&1 New Survey \t%s", survey.GetTitle());
    case CommandId::NewSurveyType:
        return p.IsMarine() ? "&2 New Land Survey \tCurrently Performing Marine Survey"
                            : "&2 New Marine Survey \tCurrently Performing Land Survey";
    case CommandId::SurveyMode: return SurveyModeText(p.m_SurveyMode);
    case CommandId::GeophoneInterval:
        return fmt::sprintf("&2 Geophone Interval\t%.2f  %s", p.m_GeophonesLocation.m_fGeophoneInterval,
                            UnitText(static_cast<int>(p.m_GeophonesLocation.m_iGeophoneIntervalUnitForDisplay)));
    case CommandId::GroupShotLocations:
        if (p.IsMarine())
            return "&1 Marine Geometry and Channels Configuration";
        return std::nullopt;
    case CommandId::NewLineNumber:
        if (p.m_bCrosswellSurvey)
            return "&New Fan";
        return fmt::sprintf("&2 New Line Number \t%d", p.m_iLineNumber);
    case CommandId::EndOfLine:
        if (p.m_bCrosswellSurvey)
            return "End &of Fan";
        return std::nullopt;
    case CommandId::AcqTiming: return AcqTimingText(p);
    case CommandId::AcqFilters:
        return fmt::sprintf("&2 Acquisition Filters \t%s, %s", survey.Config().GetFilterDisplayName(p.m_nFilt1Ndx),
                            survey.Config().GetFilterDisplayName(p.m_nFilt2Ndx));
    case CommandId::AcqCorrelation:
        if (!p.IsCorrelating() || p.m_iAcqCorrelationType == CorrelationType::None)
            return "&3 Correlation \tOFF";
        if (p.m_iAcqCorrelationType == CorrelationType::Standard)
            return fmt::sprintf("&3 Standard Correlation \tON, Pilot Ch %d", p.m_PilotChanl);
        return std::nullopt;
    case CommandId::StackOptions:
        switch (p.m_nClateMode) {
        case StackMode::BeforeCorrelation: return "&4 Stack Options \tSTACK BEFORE";
        case StackMode::AfterCorrelation: return "&4 Stack Options \tSTACK AFTER";
        case StackMode::StackOnly: return "&4 Stack Options \tSTACK ONLY";
        default: return "&4 Stack Options \tREPLACE ONLY";
        }
    case CommandId::PreampGains:
        switch (p.GetGainStyle()) {
        case GainStyle::AllLow: return "&6 Preamp Gains \tALL LOW GAIN";
        case GainStyle::AllHigh: return "&6 Preamp Gains \tALL HIGH GAIN";
        case GainStyle::Taper: return "&6 Preamp Gains \tTAPER";
        case GainStyle::Roll: return "&6 Preamp Gains \tROLL GAIN";
        case GainStyle::Individual: return "&6 Preamp Gains \tINDIVIDUAL";
        }
        return std::nullopt;
    case CommandId::StackPolarity:
        return p.m_nClateMode == StackMode::StackOnly && !p.m_bStackPolarityPositive ? "&7 Stack Polarity\tNEGATIVE"
                                                                                     : "&7 Stack Polarity\tPOSITIVE";
    case CommandId::TriggerOptions: return TriggerOptionsText(survey);
    case CommandId::SerialInput: {
        const SerialInputSettings& in = survey.Config().m_SerialIn;
        if (!in.m_bEnable)
            return "&1 Serial Input I/O \tOFF";
        return fmt::sprintf(in.m_bAlarmBox ? "&1 Serial Input I/O And Alarm Box \tON, %s"
                                           : "&1 Serial Input I/O \tON, %s",
                            SerialLineText(in));
    }
    case CommandId::SerialOutput: {
        const SerialOutputSettings& out = survey.Config().m_SerialOut;
        return out.m_bEnable ? fmt::sprintf("&2 Serial Output I/O \tON, %s", SerialLineText(out))
                             : "&2 Serial Output I/O \tOFF";
    }
    case CommandId::StorageParameters: return StorageText(p);
    case CommandId::Save:
        return fmt::sprintf("&7 Save          %8d.%s\t7", p.m_nNextFileNum.Get(), FileExtension(p.m_fileType));
    case CommandId::ShotLocation:
        return fmt::sprintf("&3 Shot Location %8.2f %s \t3", p.m_fShotLocation,
                            UnitText(static_cast<int>(p.m_GeophonesLocation.m_iGeophoneIntervalUnitForDisplay)));
    case CommandId::RollParameters: return RollText(p);
    case CommandId::ShotDisplayBoundary:
        return fmt::sprintf("&1 Display Boundary \tCh %d-%d, %gs-%gs", p.m_uiMinChannel, p.m_uiMaxChannel,
                            p.m_fStartTime, p.m_fEndTime);
    case CommandId::ShotTraceStyle:
        return fmt::sprintf("&3 Trace Style \t%s%s", TraceStyleText(p.m_nStyle), p.m_bClip ? ", Clipped" : "");
    case CommandId::ShotDisplayFilters: return ShotFiltersText(p);
    case CommandId::SpectraDisplayBoundary:
        return fmt::sprintf("&1 Display Boundary \tCh %d-%d, %.fHz-%.fHz", p.m_uiSpectralMinChannel,
                            p.m_uiSpectralMaxChannel, p.m_fSpectralStartFreq, p.m_fSpectralEndFreq);
    case CommandId::SpectraTraceStyle: return fmt::sprintf("&2 Trace Style \t%s", TraceStyleText(p.m_nSpectralStyle));
    case CommandId::SpectraAnalysis:
        return fmt::sprintf("&3 Analysis Parameters \t%gs-%gs", p.m_fSpectralStartTime, p.m_fSpectralEndTime);
    case CommandId::ShotPrintParameters:
        return PrintText("&1 Shot Print Parameters", p.m_nPrintInterval, p.m_ShotPrinter);
    case CommandId::SpectraPrintParameters:
        return PrintText("&2 Spectra Print Parameters", p.m_nSpectralPrintInterval, p.m_SpectralPrinter);
    case CommandId::ShotGainStyle:
        return p.m_bAgcOn         ? "&2 Gain Style \tAGC"
               : p.m_bNormalizeOn ? "&2 Gain Style \tNormalize"
                                  : "&2 Gain Style \tFixed Gain";
    case CommandId::SetDateTimeUnits: {
        const std::tm t = Clock::Local().fields;
        return fmt::sprintf("&1 Set Date/Time \t%02d/%02d/%02d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday,
                            t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec);
    }
    case CommandId::CloseController:
        return survey.GetServices().run.consoleUnit ? "&0 Close Controller and Shutdown Windows"
                                                    : "&0 Close Controller";
    case CommandId::About: return fmt::sprintf("Version Number \t%s ", std::string(kVersionText));
    default: return std::nullopt;
    }
}

bool IsMenuItemRemoved(CommandId id, const CLogDoc& survey)
{
    switch (id) {
    case CommandId::SpecifyChannels:
    case CommandId::ReadDiskAndStack:
    case CommandId::DataFilteringScript:
    case CommandId::DisplayScript:
    case CommandId::NoiseSuppression:
    case CommandId::DisplayCorrelation:
    case CommandId::ViewPilot:
    case CommandId::MaximizePilot:
    case CommandId::PilotParameters:
    case CommandId::NoiseMonitorParameters:
    case CommandId::SurveyMode:
    case CommandId::GeophoneInterval:
    case CommandId::ShotLocation: return survey.Params().IsMarine();
    // The aux window's settings, where the system has no aux window.
    case CommandId::AuxParameters: return !survey.Config().m_bAuxEnable;
    default: return false;
    }
}

MainMenu::MainMenu(CMainFrame& frame) : m_frame(frame)
{
    for (const MenuPopup& popup : MainMenuLayout()) {
        QMenu* menu = frame.menuBar()->addMenu(QString::fromStdString(popup.title));
        Fill(*menu, popup.entries);
    }
}

void MainMenu::Fill(QMenu& menu, const std::vector<MenuEntry>& entries)
{
    m_popups.push_back(&menu);
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [this, &menu] { Update(menu); });
    for (const MenuEntry& entry : entries) {
        std::visit(Overloaded{
                       [&](const MenuItem& item) {
                           QAction* action = menu.addAction(QString::fromStdString(item.text));
                           action->setData(static_cast<int>(item.id));
                           action->setObjectName(QString("command%1").arg(static_cast<int>(item.id)));
                           QObject::connect(action, &QAction::triggered, &menu,
                                            [this, id = item.id] { m_frame.RunCommand(id); });
                           m_actions.emplace(item.id, action);
                       },
                       [&](const MenuSeparator&) { menu.addSeparator(); },
                       [&](const MenuPopup& popup) {
                           Fill(*menu.addMenu(QString::fromStdString(popup.title)), popup.entries);
                       },
                   },
                   entry);
    }
}

QAction* MainMenu::Action(CommandId id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

void MainMenu::Update(QMenu& popup)
{
    const CLogDoc* survey = m_frame.Survey();
    for (QAction* action : popup.actions()) {
        if (action->isSeparator() || action->menu())
            continue;
        const auto id = static_cast<CommandId>(action->data().toInt());
        action->setEnabled(m_frame.IsEnabled(id));
        if (!survey)
            continue;
        action->setVisible(!IsMenuItemRemoved(id, *survey));
        if (const auto text = LiveMenuText(id, *survey))
            action->setText(QString::fromStdString(*text));
        if (const CommandTable::Command* command = m_frame.Commands().Find(id); command && command->checked) {
            action->setCheckable(true);
            action->setChecked(command->checked(*m_frame.Survey()));
        }
    }
}

void MainMenu::UpdateAll()
{
    for (QMenu* popup : m_popups)
        Update(*popup);
}
