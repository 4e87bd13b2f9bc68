#include "dialogs/display/gather_dlg.h"

#include "model/params/params.h"

#include <algorithm>
#include <fmt/printf.h>

namespace {

enum class ManualRange { EndFile = 0, Files = 1 };

template <class T>
T& At(PerGather<T>& table, int window)
{
    return table[static_cast<std::size_t>(window)];
}

} // namespace

WindowKind GatherKind(int window)
{
    return static_cast<WindowKind>(static_cast<int>(WindowKind::Gather1) + std::clamp(window, 0, 2));
}

struct CGatherDlg::Controls {
    ListField<int>* window;
    NumberField<float>* start;
    NumberField<float>* end;
    NumberField<int>* offset;
    RadioField<int>* gainStyle;
    NumberField<int>* gain;
    NumberField<int>* agcWindow;
    RadioField<int>* traceStyle;
    NumberField<int>* width;
    NumberField<int>* overlap;
    CheckField* continuous;
    NumberField<int>* perInch;
    NumberField<int>* startFile;
    RadioField<ManualRange>* rangeMode;
    NumberField<int>* endFile;
    NumberField<int>* files;
    CheckField* filter;
    NumberField<int>* highCut;
    NumberField<int>* lowCut;
    NumberField<int>* notch;
    RadioField<int>* rollOff;
    CheckField* bruteStack;
    RadioField<int>* overwrite;
};

CGatherDlg::CGatherDlg(DisplayDialogHost& host, int window)
    : CZovDialog("Gather Display Parameters", host.parent), m_host(host), m_controls(std::make_unique<Controls>())
{
    CParams& p = host.params;
    const bool marine = p.m_SurveyType == SurveyType::Marine;
    if (marine)
        p.m_GatherFilterRolloffNdx.fill(0);
    for (int& gain : p.m_GatherGain)
        if (gain < 0 || gain > 999)
            gain = 60;
    const std::vector<int> open = OpenWindows();
    m_selected = std::ranges::find(open, window) != open.end() ? window : (open.empty() ? 0 : open.front());

    Controls& c = *m_controls;
    Form& columns = Body().Row();
    Form& form = columns.Column();
    Form& middle = columns.Column();
    Form& right = columns.Column();
    c.window = &form.Combo("windowNumber", "Window Number", m_selected, Choices{});
    c.window->OnChange([this] {
        const int chosen = m_controls->window->Value();
        if (chosen == m_selected)
            return;
        // The window that is left keeps what the controls showed for it.
        if (Validate())
            Store(m_selected);
        Load(chosen);
    });
    Form& time = form.Group("Time Window");
    c.start = &time.Number("startTime", "Start Time", 0.0f).Unit("s");
    c.end = &time.Number("endTime", "End Time", 0.0f).Unit("s");
    c.offset = &form.Number("offsetChannel", "Offset Channel", 1).Range(1, 240).EnabledWhen([&c] {
        return !c.bruteStack->Value();
    });
    c.bruteStack = &form.Check("bruteStack", "Brute Stack", false);
    if (p.m_bCrosswellSurvey)
        EnableControl("bruteStack", false);
    Form& gain = middle.Group("Gain Style");
    c.gainStyle = &gain.Radios("gainStyle", 0, {"Fixed Gain", "AGC", "Normalize"});
    c.gain = &gain.Number("displayGain", "Display Gain", 60).Spin(0, 999).Unit("dB").EnabledWhen([&c] {
        return c.gainStyle->Value() == 0;
    });
    c.agcWindow = &gain.Number("agcWindow", "AGC Window (samples)", 100).Spin(5, 1000).EnabledWhen([&c] {
        return c.gainStyle->Value() == 1;
    });
    c.overlap = &gain.Number("overlap", "Overlap", 0).Spin(0, 100);
    Form& trace = middle.Group("Trace Style");
    c.traceStyle = &trace.Radios("traceStyle", 0, {"Variable Area", "Wiggle Trace"});
    c.width = &trace.Number("traceWidth", "Width", 8).Range(1, 1000).Unit("pixels");
    Form& filter = middle.Group("Display Filter");
    c.filter = &filter.Check("displayFilter", "Enable Display Filter", false);
    const auto filtering = [&c] { return c.filter->Value(); };
    c.highCut = &filter.Number("highCut", "High Cut", 0).Range(0, 2147483647).Unit("Hz").EnabledWhen(filtering);
    c.lowCut = &filter.Number("lowCut", "Low Cut", 0).Range(0, 2147483647).Unit("Hz").EnabledWhen(filtering);
    c.notch = &filter.Number("notch", "Notch", 0).Range(0, 2147483647).Unit("Hz").EnabledWhen(filtering);
    c.rollOff =
        &filter.Group("Roll-off", "rollOffGroup").Row().Radios("rollOff", 0, {"24dB", "48dB"}).EnabledWhen(filtering);
    if (marine)
        HideControl("rollOffGroup");
    Form& print = right.Group("Printing");
    c.continuous = &print.Check("printContinuously", "Print Gather Continuously", false);
    c.perInch = &print.Number("tracesPerInch", "Traces Per Inch", 10).Range(1, 1000);
    c.startFile = &print.Number("startFile", "Start File Number", 0).Range(0, 2147483647);
    c.rangeMode = &print.Radios("rangeMode", ManualRange::EndFile,
                                {{"End File Number", ManualRange::EndFile}, {"Number of Files", ManualRange::Files}});
    c.endFile = &print.Number("endFile", "End File Number", 0).EnabledWhen([&c] {
        return c.rangeMode->Value() == ManualRange::EndFile;
    });
    c.files = &print.Number("numberOfFiles", "Number of Files", 1).EnabledWhen([&c] {
        return c.rangeMode->Value() == ManualRange::Files;
    });
    print.Button("printNow", "Print &Now", [this] {
        m_checkManualRange = true;
        if (!Apply())
            return;
        Tell(m_selected);
        m_host.print(GatherKind(m_selected));
    });
    print.Button("printerSetup", "Printer &Setup", [this] {
        if (Apply())
            m_host.setUpPrinter(GatherKind(m_selected));
    });
    c.overwrite =
        &form.Group("Gather File")
             .Radios("overwrite", std::clamp(p.m_iGatherFileOverwrite, 0, 2),
                     {"Overwrtite Existing Gather File", "Append To Existing Gather File", "Ask Me What To Do"});
    form.Button("addWindow", "Add", [this] { Add(); });
    form.Button("deleteWindow", "Delete", [this] { Delete(); });

    OnCheck([this] { return CheckManualRange(); });
    OnStore([this] { Store(m_selected); });
    AddButton("apply", "&Apply", [this] {
        if (Apply())
            Tell(m_selected);
    });
    FillWindowList(m_selected);
    Load(m_selected);
}

CGatherDlg::~CGatherDlg() = default;

std::vector<int> CGatherDlg::OpenWindows() const
{
    const CParams& p = m_host.params;
    const int count = std::clamp(p.m_nGatherWindow, 0, kMaxGatherWindows);
    std::vector<int> open(p.m_GatherWindowNdx.begin(), p.m_GatherWindowNdx.begin() + count);
    std::erase_if(open, [](int n) { return n < 0 || n >= kMaxGatherWindows; });
    return open;
}

void CGatherDlg::FillWindowList(int select)
{
    std::vector<Choice> items;
    for (const int n : OpenWindows())
        items.emplace_back(fmt::sprintf("%d", n + 1), n);
    m_controls->window->SetChoices(Choices(items));
    m_controls->window->Set(select);
}

void CGatherDlg::Load(int n)
{
    m_selected = n;
    const CParams& p = m_host.params;
    const auto i = static_cast<std::size_t>(n);
    Controls& c = *m_controls;
    c.start->Set(p.m_fGatherStartTime[i]);
    c.end->Set(p.m_fGatherEndTime[i]);
    c.offset->Set(p.m_OffsetChanl[i]);
    c.gainStyle->Set(std::clamp(p.m_GatherGainStyle[i], 0, 2));
    c.gain->Set(p.m_GatherGain[i]);
    const int agc = p.m_GatherAgcWindow[i];
    c.agcWindow->Set(agc >= 5 && agc <= 1000 ? agc : 100);
    const int overlap = p.m_GatherNormalizeOverlap[i];
    c.overlap->Set(overlap >= 0 && overlap <= 100 ? overlap : 0);
    c.traceStyle->Set(p.m_GatherTraceStyle[i] == 1 ? 1 : 0);
    c.width->Set(p.m_GatherTraceWidth[i]);
    c.continuous->Set(p.m_bGatherPrintContinuously[i]);
    c.perInch->Set(p.m_GatherTracesPerInch[i]);
    c.startFile->Set(p.m_GatherManualStartTrace[i]);
    c.rangeMode->Set(ManualRange::EndFile);
    const int files = std::max(p.m_GatherManualNumTraces[i], 1);
    c.files->Set(files);
    c.endFile->Set(p.m_nFileIncr * (files - 1) + p.m_GatherManualStartTrace[i]);
    c.filter->Set(p.m_bGatherDisplayFilter[i]);
    c.highCut->Set(p.m_iGatherHighCut[i]);
    c.lowCut->Set(p.m_iGatherLowCut[i]);
    c.notch->Set(p.m_iGatherNotch[i]);
    c.rollOff->Set(p.m_GatherFilterRolloffNdx[i] == 1 ? 1 : 0);
    c.bruteStack->Set(p.m_bGatherBruteStack[i] && !p.m_bCrosswellSurvey);
    m_host.showWindow(GatherKind(n));
    Refresh();
}

bool CGatherDlg::CheckManualRange()
{
    if (!std::exchange(m_checkManualRange, false))
        return true;
    const Controls& c = *m_controls;
    const int increment = std::max(m_host.params.m_nFileIncr, 1);
    if (c.rangeMode->Value() == ManualRange::Files)
        return c.files->Value() >= 1 || c.files->Refuse("Number of Files to print must be greater or equal to 1");
    return (c.endFile->Value() - c.startFile->Value()) / increment >= 0 ||
           c.endFile->Refuse("End File Number must be greater or equal to Start File Number");
}

void CGatherDlg::Store(int n)
{
    CParams& p = m_host.params;
    const auto i = static_cast<std::size_t>(n);
    const Controls& c = *m_controls;
    // A time window that does not end after it starts keeps the one stored.
    if (c.end->Value() > c.start->Value()) {
        p.m_fGatherStartTime[i] = c.start->Value();
        p.m_fGatherEndTime[i] = c.end->Value();
    }
    p.m_OffsetChanl[i] = c.offset->Value();
    p.m_GatherGainStyle[i] = c.gainStyle->Value();
    p.m_GatherGain[i] = c.gain->Value();
    p.m_GatherAgcWindow[i] = c.agcWindow->Value();
    p.m_GatherNormalizeOverlap[i] = c.overlap->Value();
    p.m_GatherTraceStyle[i] = c.traceStyle->Value();
    p.m_GatherTraceWidth[i] = c.width->Value();
    p.m_bGatherPrintContinuously[i] = c.continuous->Value();
    p.m_GatherAutoPrintInterval[i] = c.continuous->Value() ? 999 : 0;
    p.m_GatherTracesPerInch[i] = c.perInch->Value();
    p.m_GatherManualStartTrace[i] = c.startFile->Value();
    const int increment = std::max(p.m_nFileIncr, 1);
    p.m_GatherManualNumTraces[i] = std::max(c.rangeMode->Value() == ManualRange::Files
                                                ? c.files->Value()
                                                : (c.endFile->Value() - c.startFile->Value()) / increment + 1,
                                            1);
    p.m_bGatherDisplayFilter[i] = c.filter->Value();
    p.m_iGatherHighCut[i] = c.highCut->Value();
    p.m_iGatherLowCut[i] = c.lowCut->Value();
    p.m_iGatherNotch[i] = c.notch->Value();
    p.m_GatherFilterRolloffNdx[i] = p.m_SurveyType == SurveyType::Marine ? 0 : c.rollOff->Value();
    p.m_bGatherBruteStack[i] = c.bruteStack->Value() && !p.m_bCrosswellSurvey;
    p.m_iGatherFileOverwrite = c.overwrite->Value();
}

void CGatherDlg::Tell(int n)
{
    m_host.updateSettings(GatherKind(n));
    m_host.retitle(GatherKind(n));
}

void CGatherDlg::OnOK()
{
    if (!Apply())
        return;
    done(Accepted);
    for (const int n : OpenWindows())
        Tell(n);
}

void CGatherDlg::Add()
{
    std::vector<int> open = OpenWindows();
    if (open.size() >= static_cast<std::size_t>(kMaxGatherWindows)) {
        Refuse(fmt::sprintf("Number of gather windows already reaches the maximum (%d)", kMaxGatherWindows));
        return;
    }
    if (!Apply())
        return;
    int added = 0;
    while (std::ranges::find(open, added) != open.end())
        ++added;
    CParams& p = m_host.params;
    const auto before = std::pair(p.m_nGatherWindow, p.m_GatherWindowNdx);
    open.push_back(added);
    std::ranges::sort(open);
    p.m_nGatherWindow = static_cast<int>(open.size());
    std::ranges::copy(open, p.m_GatherWindowNdx.begin());
    if (!m_host.createWindow(GatherKind(added))) {
        std::tie(p.m_nGatherWindow, p.m_GatherWindowNdx) = before;
        Refuse("ERROR WHILE CREATING GATHER FRAME");
        return;
    }
    FillWindowList(added);
    Load(added);
}

void CGatherDlg::Delete()
{
    std::vector<int> open = OpenWindows();
    if (open.size() <= 1) {
        Refuse("At least display one gather window");
        return;
    }
    if (!Validate())
        return;
    const auto position = static_cast<std::size_t>(std::ranges::find(open, m_selected) - open.begin());
    const int removed = m_selected;
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(std::min(position, open.size() - 1)));
    CParams& p = m_host.params;
    p.m_nGatherWindow = static_cast<int>(open.size());
    std::ranges::copy(open, p.m_GatherWindowNdx.begin());
    m_host.destroyWindow(GatherKind(removed));
    const int next = open[std::min(position, open.size() - 1)];
    FillWindowList(next);
    Load(next);
}
