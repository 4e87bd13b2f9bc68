#include "survey/commands/picking_commands.h"

#include "dialogs/display/window_display_dialogs.h"

#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "dialogs/acquisition/resolution_dlg.h"
#include "dialogs/display/spread_name_dlg.h"
#include "dialogs/display/window_display_dialogs.h"
#include "dialogs/network/network_commands.h"
#include "display/display_windows.h"
#include "display/shot/shot_settings.h"
#include "geometry/picking/adjust_disp_gain_dlg.h"
#include "geometry/refraction/delqa.h"
#include "geometry/refraction/layer_assign_dlg.h"
#include "geometry/refraction/pick_files.h"
#include "geometry/refraction/tomography_input.h"
#include "geometry/refraction/tomography_runner.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "platform/drives.h"
#include "platform/home.h"
#include "survey/commands/topics.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "widgets/common/file_dialogs.h"
#include "widgets/message_dialog.h"
#include "widgets/wait_cursor.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <fmt/printf.h>

namespace {

using Mode = CAdjustDispGainDlg::Mode;

constexpr const char* kRefractionFilter = "Break or Spread File (*.bpk;*.lpk)|*.bpk;*.lpk|";

// The commands that read picks of a spread are meant for a controller with its boards.
bool RefusedWithoutBoards(CLogDoc& doc)
{
    if (doc.Boards())
        return false;
    ShowMessage(&doc.Frame(), std::string(kNeedsBoards));
    return true;
}

CAdjustDispGainDlg::Link ShotLink(DisplayWindows& displays)
{
    return {
        [&displays](const DispParams& settings) {
            auto shared = std::make_shared<DispParams>();
            shared->CopyFrom(settings);
            displays.Send(WindowKind::Shot, DisplayCmd::NewSettings{std::move(shared)});
        },
        [&displays](const DisplayCmd::ChangeGain& gain) { displays.Post(WindowKind::Shot, gain); },
        [&displays] { displays.Send(WindowKind::Shot, DisplayCmd::Print{}); },
        [&displays] { displays.Post(WindowKind::Shot, DisplayCmd::AutoScale{}); },
    };
}

// The spectra window, for the display gain adjustment: the spectra are its traces.
CAdjustDispGainDlg::Link SpectraLink(DisplayWindows& displays)
{
    return {
        [&displays](const DispParams& settings) {
            auto shared = std::make_shared<DispParams>();
            shared->CopyFrom(settings);
            displays.Send(WindowKind::Spectral, DisplayCmd::NewSettings{std::move(shared)});
        },
        [&displays](const DisplayCmd::ChangeGain& gain) { displays.Post(WindowKind::Spectral, gain); },
        [&displays] { displays.Send(WindowKind::Spectral, DisplayCmd::Print{}); },
        [&displays] { displays.Post(WindowKind::Spectral, DisplayCmd::AutoScale{}); },
    };
}

// The spectra window's settings as the gain adjustment chooses traces by them.
DispParams SpectraDispParams(const CParams& p)
{
    DispParams s;
    s.uiMinChannel = p.m_uiSpectralMinChannel;
    s.uiMaxChannel = p.m_uiSpectralMaxChannel;
    s.m_TraceTypeDisp.CopyFrom(p.m_TraceTypeSpectraDisp);
    return s;
}

// A copy of what the shot window shows, taken on its thread: a new shot may replace the record at any time after.
std::optional<PickRecord> CopyShownRecord(DisplayWindows& displays)
{
    auto copy = std::make_shared<std::optional<PickRecord>>();
    displays.Send(WindowKind::Shot, DisplayCmd::VisitShown{[copy](const CSeisData& record, const CSeisData& shown) {
                      *copy = CopyForPicking(record, shown);
                  }});
    return std::move(*copy);
}

CAdjustDispGainDlg::PickSetup PickSetupOf(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    return {
        .pickFolder = doc.m_pickFolder,
        .dataFolder = p.m_DiskPath,
        .savingToDisk = p.m_bSaveToDisk,
        .paramsFolder = GetParamsFolder(),
        .systemChannels = doc.Config().m_nNumChannels,
    };
}

bool RunShotDialog(CLogDoc& doc, Mode mode)
{
    DisplayWindows* displays = doc.GetServices().displays;
    if (!displays || !displays->Frame(WindowKind::Shot))
        return false;
    CAdjustDispGainDlg dialog(mode, ShotLink(*displays), FillShotDispParams(doc.Params()), CopyShownRecord(*displays),
                              PickSetupOf(doc), &doc.Frame());
    const bool done = dialog.Run();
    // However the picking ended, the window leaves its pick mode.
    if (mode == Mode::PickBreaks)
        displays->Send(WindowKind::Shot, DisplayCmd::NewSettings{});
    return done;
}

void AdjustGains(CLogDoc& doc, Mode mode)
{
    const DisarmedScope disarmed(doc);
    RunShotDialog(doc, mode);
    doc.SaveParameterFiles();
}

void PickBreaks(CLogDoc& doc)
{
    if (RefusedWithoutBoards(doc))
        return;
    DisplayWindows* displays = doc.GetServices().displays;
    // Whether a record is shown; the one picked is copied once no new shot can take its place.
    const auto nothing = [](const CSeisData&, const CSeisData&) {};
    if (!displays || !displays->Frame(WindowKind::Shot) ||
        displays->Send(WindowKind::Shot, DisplayCmd::VisitShown{nothing}).value_or(0) != 1) {
        ShowMessage(&doc.Frame(), "No data to perform first break pick");
        return;
    }
    if (doc.Params().m_CorrelationA.m_bCorrelationOn) {
        ShowMessage(&doc.Frame(), "Please turnoff the display correlation filter before performing first break pick");
        return;
    }
    // A shot that came while the operator picks would be drawn under the picks of the one before.
    const DisarmedScope disarmed(doc);
    RunShotDialog(doc, Mode::PickBreaks);
}

struct ChosenFiles {
    std::vector<std::string> paths;
    std::string folder; // with its trailing separator
    std::string baseName;
    std::string spreadPath; // the spread file to write
};

// Up to seven break or spread files, from the folder where the last were chosen.
std::optional<ChosenFiles> ChooseFiles(CLogDoc& doc)
{
    while (true) {
        FileRequest request{.mode = FileRequest::Mode::Open, .folder = doc.m_pickFolder, .filter = kRefractionFilter};
        std::vector<std::string> paths = AskForExistingFiles(&doc.Frame(), request);
        if (paths.empty())
            return std::nullopt;
        doc.m_pickFolder = GetPathFolder(paths.back());
        if (paths.size() > static_cast<std::size_t>(kMaxRefractionShots)) {
            ShowMessage(&doc.Frame(), fmt::sprintf("Cannot select more than %d files", kMaxRefractionShots));
            continue;
        }
        return ChosenFiles{paths, GetPathFolder(paths.back()), GetPathBaseName(paths.back()), {}};
    }
}

// The files, and the name of the spread file in their folder; the last file's name is proposed.
std::optional<ChosenFiles> ChooseRefractionFiles(CLogDoc& doc)
{
    std::optional<ChosenFiles> chosen = ChooseFiles(doc);
    if (!chosen)
        return std::nullopt;
    CSpreadNameDlg dialog(chosen->folder, &doc.Frame(), chosen->baseName);
    if (!dialog.DoModal())
        return std::nullopt;
    chosen->spreadPath = dialog.PathOf(dialog.Name());
    return chosen;
}

RefractionPrompts PromptsOf(CLogDoc& doc)
{
    QWidget* frame = &doc.Frame();
    return {[frame](const std::string& question) { return Confirm(frame, question); },
            [frame](const std::string& message) { ShowMessage(frame, message); }};
}

void LaunchTomography(CLogDoc& doc)
{
    if (RefusedWithoutBoards(doc))
        return;
    TomographyRunner* runner = doc.GetServices().tomography;
    if (!runner)
        return;
    if (runner->IsAlive() &&
        !Confirm(&doc.Frame(), fmt::sprintf("Previous RunVentalisOrrin Thread %d is still running, \nterminate it and "
                                            "start a new one?",
                                            runner->ThreadNumber())))
        return;
    runner->Stop();

    const std::optional<ChosenFiles> chosen = ChooseRefractionFiles(doc);
    if (!chosen)
        return;
    const std::filesystem::path folder = ResolvePath(GetParamsFolder() + "\\carnwell");
    const TomographyRequest request{
        .files = chosen->paths,
        .spreadPath = chosen->spreadPath,
        .folder = folder,
        .chooseResolution = [&doc]() -> std::optional<int> {
            int resolution = 3;
            if (!CResolutionDlg(resolution, &doc.Frame()).DoModal())
                return std::nullopt;
            return resolution;
        },
    };
    RefractionPickSet set;
    if (!WriteTomographyInput(set, request, PromptsOf(doc)))
        return;
    // The two programs are installed beside the controller itself, wherever its program folder with the board
    // program, filters and scripts may have been moved.
    const std::filesystem::path programs = ProgramFile().parent_path();
    runner->Start({programs / "tomvar", programs / "pelmor", folder});
}

// The spread goes to DELQA with the codes the operator gave, and comes back as depth plots, until the operator leaves.
void SolveRefractionWithDelqa(CLogDoc& doc)
{
    if (RefusedWithoutBoards(doc))
        return;
    const std::optional<ChosenFiles> chosen = ChooseRefractionFiles(doc);
    if (!chosen)
        return;
    const std::string& spreadPath = chosen->spreadPath;
    const RefractionPrompts prompts = PromptsOf(doc);
    RefractionPickSet set;
    LoadRefractionFiles(chosen->paths, set, prompts);
    if (!set.BuildSpread(prompts))
        return;

    const DelqaPlaces places{ProgramFolder() / "Delqa" / "DELQAF", ResolvePath(GetParamsFolder() + "\\Delqa")};
    const CLayerAssignDlg::Printing printing{doc.Params().m_ShotPrinter, {}};
    const auto view = [&](CLayerAssignDlg::View kind) {
        return CLayerAssignDlg(set.spread, set.metric, kind, places.folder, printing, &doc.Frame()).Run();
    };
    if (!view(CLayerAssignDlg::View::Assignment))
        return;
    while (true) {
        if (!WriteSpreadFile(spreadPath, set, prompts))
            return;
        {
            const WaitCursor waiting;
            if (!RunDelqa(spreadPath, places, prompts.tell))
                return;
        }
        // Back from the results leads to the assignment again; Cancel, or a printed report, ends.
        if (!view(CLayerAssignDlg::View::Result) || !view(CLayerAssignDlg::View::Assignment))
            return;
    }
}

// The spectra window's display gains, as the shot window's: the choice, then the adjustment with the boards disarmed.
void AdjustSpectraDisplayGains(CLogDoc& doc)
{
    DisplayWindows* displays = doc.GetServices().displays;
    QMdiSubWindow* spectra = displays ? displays->Frame(WindowKind::Spectral) : nullptr;
    if (!spectra)
        return;
    spectra->showNormal();
    doc.Frame().Area().setActiveSubWindow(spectra);
    CChangeDispGainDlg choice(&doc.Frame());
    if (!choice.DoModal())
        return;
    const DisarmedScope disarmed(doc);
    const CAdjustDispGainDlg::Link link = SpectraLink(*displays);
    switch (choice.Method()) {
    case CChangeDispGainDlg::kAutoScale: CAdjustDispGainDlg::RequestRedraw(link); break;
    case CChangeDispGainDlg::kAdjustAll:
    case CChangeDispGainDlg::kIndividual: {
        auto copy = std::make_shared<std::optional<PickRecord>>();
        displays->Send(WindowKind::Spectral,
                       DisplayCmd::VisitShown{[copy](const CSeisData& record, const CSeisData& shown) {
                           *copy = CopyForPicking(record, shown);
                       }});
        const Mode mode = choice.Method() == CChangeDispGainDlg::kAdjustAll ? Mode::AllGains : Mode::OneGain;
        CAdjustDispGainDlg dialog(mode, link, SpectraDispParams(doc.Params()), std::move(*copy), PickSetupOf(doc),
                                  &doc.Frame());
        dialog.Run();
        // The highlighted trace goes with the dialog.
        displays->Send(WindowKind::Spectral, DisplayCmd::NewSettings{});
        break;
    }
    case CChangeDispGainDlg::kEqualize: CAdjustDispGainDlg::PostDisplayValue(link, 3); break;
    default: break;
    }
    doc.SaveParameterFiles();
}

} // namespace

void AdjustShotDisplayGains(CLogDoc& doc, int method)
{
    DisplayWindows* displays = doc.GetServices().displays;
    if (!displays)
        return;
    const DisarmedScope disarmed(doc);
    const CAdjustDispGainDlg::Link link = ShotLink(*displays);
    switch (method) {
    case 0: CAdjustDispGainDlg::RequestRedraw(link); break;
    case 1: RunShotDialog(doc, Mode::AllGains); break;
    case 2: RunShotDialog(doc, Mode::OneGain); break;
    case 3: CAdjustDispGainDlg::PostDisplayValue(link, 3); break;
    default: break;
    }
    doc.SaveParameterFiles();
}

void AddPickingCommands(CommandTable& table)
{
    table.Add(CommandId::PickBreaks, PickBreaks).Guard("CANNOT RUN FIRST BREAK PICK WHILE ACQUIRING OR BUSY");
    table.Add(CommandId::LaunchTomography, LaunchTomography).Guard("CANNOT EXECUTE CARNWELL WHILE ACQUIRING OR BUSY");
    table.Add(CommandId::SolveRefractionWithDelqa, SolveRefractionWithDelqa)
        .Guard("CANNOT EXECUTE DELQA WHILE ACQUIRING OR BUSY");
    table.Add(CommandId::AdjustAllTraceGains, [](CLogDoc& doc) { AdjustGains(doc, Mode::AllGains); }).TalksToBoards();
    table.Add(CommandId::SpectraDisplayGains, AdjustSpectraDisplayGains).TalksToBoards();
    // The shot window's display gains: the choice first, which Cancel leaves the boards and files alone with.
    table
        .Add(CommandId::ShotDisplayGains,
             [](CLogDoc& doc) {
                 if (DisplayWindows* displays = doc.GetServices().displays)
                     if (QMdiSubWindow* shot = displays->Frame(WindowKind::Shot)) {
                         shot->showNormal();
                         doc.Frame().Area().setActiveSubWindow(shot);
                     }
                 CChangeDispGainDlg choice(&doc.Frame());
                 if (choice.DoModal())
                     AdjustShotDisplayGains(doc, choice.Method());
             })
        .TalksToBoards();
    table.Add(CommandId::AdjustSingleTraceGain, [](CLogDoc& doc) { AdjustGains(doc, Mode::OneGain); }).TalksToBoards();
}
