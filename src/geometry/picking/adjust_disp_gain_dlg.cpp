#include "geometry/picking/adjust_disp_gain_dlg.h"

#include "core/files/file_helpers.h"
#include "display/shot/shot_plot.h"
#include "geometry/picking/first_break_picker.h"
#include "geometry/refraction/pick_files.h"
#include "widgets/message_dialog.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <fmt/printf.h>

namespace {

constexpr auto kRepeatPeriod = 500ms;
constexpr int kGainStepDb = 3;

const char* InstructionOf(CAdjustDispGainDlg::Mode mode)
{
    using Mode = CAdjustDispGainDlg::Mode;
    switch (mode) {
    case Mode::AllGains: return "Use up/down to adjust gains, CLR (or ESC) when done";
    case Mode::OneGain: return "Use up/down to adjust gains, left/right to select ch, CLR (or ESC) when done";
    case Mode::PickBreaks:
        return "Adjust picks manually, hit '.' to adjust trace size, 8 to print, press ENTER when done or CLR (or "
               "ESC) to abort";
    case Mode::AdjustPick:
        return "In Auto Pick Mode..\nAdjust this pick manually, hit '.' to adjust trace size, press ENTER when done "
               "or CLR (or ESC) to abort";
    case Mode::PickLimits:
        return "Use tab key to toggle top/bottom limits and use up/down to adjust limits, press ENTER when down or "
               "CLR (or ESC) to abort";
    }
    return "";
}

RefractionPrompts GuiPrompts(QWidget* parent)
{
    return {[parent](const std::string& q) { return Confirm(parent, q); },
            [parent](const std::string& m) { ShowMessage(parent, m); }};
}

} // namespace

CAdjustDispGainDlg::CAdjustDispGainDlg(Mode mode, Link link, DispParams settings, std::optional<PickRecord> record,
                                       PickSetup setup, QWidget* parent)
    : CZovDialog(" ", parent), m_mode(mode), m_link(std::move(link)), m_settings(std::move(settings)),
      m_record(record ? std::make_shared<PickRecord>(std::move(*record)) : nullptr), m_setup(std::move(setup)),
      m_picks(std::make_shared<std::vector<float>>())
{
    Form& form = Body();
    form.Label("channel", "");
    form.Label("instruction", InstructionOf(mode)).Wrapped(48);
    Form& arrows = form.Row();
    const auto arrow = [&](const char* name, QStyle::StandardPixmap icon, std::function<void()> action) {
        QPushButton* button = arrows.Button(name, "", std::move(action)).Button();
        button->setIcon(style()->standardIcon(icon));
        // The keys stay with the dialog.
        button->setFocusPolicy(Qt::NoFocus);
    };
    arrow("up", QStyle::SP_ArrowUp, [this] { Arrow(-1, false); });
    arrow("down", QStyle::SP_ArrowDown, [this] { Arrow(1, false); });
    arrow("left", QStyle::SP_ArrowLeft, [this] { Step(-1); });
    arrow("right", QStyle::SP_ArrowRight, [this] { Step(1); });
    if (mode != Mode::OneGain && mode != Mode::PickBreaks) {
        HideControl("left");
        HideControl("right");
    }
    HideControl("ok");
    HideControl("cancel");
    setFocusPolicy(Qt::StrongFocus);
    IgnoreRememberedCenter();
}

CAdjustDispGainDlg::CAdjustDispGainDlg(Mode mode, CAdjustDispGainDlg& owner)
    : CAdjustDispGainDlg(mode, owner.m_link, owner.m_settings, std::nullopt, owner.m_setup, owner.parentWidget())
{
    m_record = owner.m_record;
    m_picks = owner.m_picks;
    m_top = owner.m_top;
    m_bottom = owner.m_bottom;
    m_current = owner.m_current;
}

CAdjustDispGainDlg::~CAdjustDispGainDlg() = default;

float CAdjustDispGainDlg::StartTimeMs() const
{
    return m_record ? static_cast<float>(m_record->delayMs) : 0.0f;
}

float CAdjustDispGainDlg::EndTimeMs() const
{
    return m_record ? static_cast<float>(m_record->EndTime() * 1e3) : 0.0f;
}

bool CAdjustDispGainDlg::IsShown(int trace) const
{
    const PickRecord::Trace& t = m_record->traces.at(static_cast<std::size_t>(trace));
    return t.channel > 0 && IsChannelDisplayed(m_settings, static_cast<unsigned>(t.channel), t.flags);
}

std::string CAdjustDispGainDlg::BreakFileName(const PickRecord& record, const PickSetup& setup)
{
    const bool fromFile = record.state == DataState::ReadFromDisk || record.state == DataState::ReadFromTape;
    const std::string name = fromFile ? record.fileName + ".BPK" : fmt::sprintf("%d.BPK", record.fileNumber);
    const auto breakFolder = [&setup] {
        const std::string folder = setup.paramsFolder + "\\BrkFiles";
        // A folder that cannot be made fails the pick file's save, which reports it.
        static_cast<void>(CreateMyDirectory(folder));
        return folder + "\\";
    };
    const auto inFolder = [](std::string folder) {
        if (!folder.empty() && folder.back() != '\\')
            folder += '\\';
        return folder;
    };
    switch (record.state) {
    // Until a pick file has been chosen there is no pick folder: the picks go beside the data, and not into the
    // folder the program was started in, which an installation does not let it write.
    case DataState::ReadFromDisk:
        return inFolder(setup.pickFolder.empty() ? setup.dataFolder : setup.pickFolder) + name;
    case DataState::ReadFromTape: return breakFolder() + name;
    case DataState::Saved:
    case DataState::SavedAfterDiskRead:
    case DataState::SavedAfterTapeRead: return (setup.savingToDisk ? inFolder(setup.dataFolder) : breakFolder()) + name;
    default: return inFolder(setup.dataFolder) + name;
    }
}

bool CAdjustDispGainDlg::Run()
{
    return Prepare() && DoModal();
}

bool CAdjustDispGainDlg::Prepare()
{
    if (!m_record || m_record->state == DataState::MemoryClear || m_record->traces.empty()) {
        ShowMessage(parentWidget(), "No data");
        return false;
    }
    switch (m_mode) {
    case Mode::AllGains: return true;
    case Mode::OneGain: {
        const int traces = static_cast<int>(m_record->traces.size());
        const int from = m_startAtFirstTrace ? 0 : std::clamp(m_current, 0, traces - 1);
        int shown = from;
        while (shown < traces && !IsShown(shown))
            ++shown;
        m_current = shown < traces ? shown : from;
        return true;
    }
    case Mode::PickBreaks: return PrepareBreaks();
    case Mode::AdjustPick: m_pickMode = true; return true;
    case Mode::PickLimits:
        m_pickMode = true;
        m_topActive = true;
        m_current = -2;
        return true;
    }
    return false;
}

bool CAdjustDispGainDlg::PrepareBreaks()
{
    const PickRecord& record = *m_record;
    std::optional<FirstBreakPicker> picker = FirstBreakPicker::Create(record);
    if (!picker) {
        ShowMessage(parentWidget(), "VALID PHONE LOCATIONS ARE NEEDED TO PICK BREAKS");
        return false;
    }
    // A trace shorter than the picker's windows would be read past its end.
    if (record.Samples() < picker->ShortestRecord()) {
        ShowMessage(parentWidget(), "No data");
        return false;
    }
    // Picks are kept by channel number, which may be any: the array reaches the largest.
    int channels = std::max(static_cast<int>(record.traces.size()), m_setup.systemChannels);
    for (const PickRecord::Trace& trace : record.traces)
        channels = std::max(channels, trace.channel);
    m_picks->assign(static_cast<std::size_t>(channels), kNoPick);
    m_current = 0;
    m_pickMode = true;
    m_top = 0;
    m_bottom = static_cast<float>(record.EndTime() / 4);
    m_breakPath = BreakFileName(record, m_setup);
    m_leftOnBottom.clear();

    if (!ReadBreakFile(m_breakPath, *m_picks)) {
        if (!EditPickLimits())
            return false;
        picker->SetLimits(m_top, m_bottom);
        if (!picker->AutoPick(*m_picks, [this](int trace, float ms) { return AdjustOnePick(trace, ms); }))
            return false;
        m_leftOnBottom = picker->LeftOnBottomLimit();
    }
    const OffsetOrder& order = picker->Order();
    m_current = order.kind == OffsetOrder::Kind::Ascending    ? 0
                : order.kind == OffsetOrder::Kind::Descending ? static_cast<int>(record.traces.size()) - 1
                                                              : order.split;
    return true;
}

void CAdjustDispGainDlg::OnInitDialog()
{
    ShowChannel();
    if (m_mode != Mode::AllGains)
        SendPickState();
    PlaceAtFrameCorner();
    setFocus();
}

void CAdjustDispGainDlg::ShowChannel()
{
    std::string text;
    if (m_mode == Mode::PickLimits)
        text = m_topActive ? "Top Limit" : "Bottom Limit";
    else if (m_record && m_current >= 0 && m_current < static_cast<int>(m_record->traces.size()))
        text = fmt::sprintf("Channel %d", m_record->traces.at(static_cast<std::size_t>(m_current)).channel);
    SetControlText("channel", text);
}

void CAdjustDispGainDlg::PlaceAtFrameCorner()
{
    const QWidget* frame = parentWidget() ? parentWidget()->window() : nullptr;
    if (!frame)
        return;
    adjustSize();
    const QRect area = frame->frameGeometry();
    move(area.right() - frameGeometry().width() + 1, area.bottom() - frameGeometry().height() + 1);
}

void CAdjustDispGainDlg::SendPickState()
{
    if (!m_link.show)
        return;
    DispParams state;
    state.CopyFrom(m_settings);
    state.bFirstBreakPick = m_pickMode;
    if (m_pickMode)
        state.pickTimesMs = std::make_shared<const std::vector<float>>(*m_picks);
    state.nPickChanl = m_current;
    state.fTopLimit = m_top;
    state.fBottomLimit = m_bottom;
    state.bTop = m_topActive;
    m_link.show(state);
    if (m_mode == Mode::PickBreaks && m_pickMode)
        ShowPicksOnBottomLimit();
}

int CAdjustDispGainDlg::PicksOnBottomLimit() const
{
    return m_record ? ::PicksOnBottomLimit(*m_record, *m_picks, m_bottom, m_leftOnBottom) : 0;
}

namespace {

std::string PicksOnBottomLimitText(int on)
{
    return on == 1 ? "1 pick lies on the bottom limit" : fmt::sprintf("%d picks lie on the bottom limit", on);
}

} // namespace

// A pick on the bottom limit is no break found: the observer lowers the limit, or moves the pick.
void CAdjustDispGainDlg::ShowPicksOnBottomLimit()
{
    const int on = PicksOnBottomLimit();
    SetControlText("instruction", on == 0 ? std::string(InstructionOf(m_mode))
                                          : fmt::sprintf("%s\n%s", InstructionOf(m_mode), PicksOnBottomLimitText(on)));
}

void CAdjustDispGainDlg::Arrow(int direction, bool repeated)
{
    const float interval = m_record ? static_cast<float>(m_record->IntervalMs()) : 1.0f;
    if (!repeated) {
        m_repeating = false;
        m_repeatTimer = {};
        m_repeatStepMs = interval;
        m_repeatMultiplier = 1;
    } else if (!m_repeating) {
        m_repeating = true;
        m_repeatStepMs = interval;
        m_repeatTimer.Start(kRepeatPeriod);
    } else if (m_repeatTimer.IsExpired()) {
        const float limit = (EndTimeMs() - StartTimeMs()) / 100;
        m_repeatMultiplier = std::max(1, static_cast<int>(m_repeatStepMs / interval));
        m_repeatStepMs = std::max(interval, std::min(2 * m_repeatStepMs, limit));
        m_repeatTimer.Start(kRepeatPeriod);
    }

    m_gainStep = direction < 0 ? kGainStepDb : -kGainStepDb;
    const float moveMs = static_cast<float>(direction) * static_cast<float>(m_repeatMultiplier) * interval;
    switch (m_mode) {
    case Mode::AllGains: m_link.gain({true, 0, m_gainStep}); return;
    case Mode::OneGain:
        if (m_record && m_current >= 0)
            m_link.gain({false, m_record->traces.at(static_cast<std::size_t>(m_current)).channel, m_gainStep});
        return;
    case Mode::PickBreaks:
    case Mode::AdjustPick: {
        if (!m_record || m_current < 0)
            return;
        const int channel = m_record->traces.at(static_cast<std::size_t>(m_current)).channel;
        if (channel < 1 || static_cast<std::size_t>(channel) > m_picks->size())
            return;
        float& pick = (*m_picks)[static_cast<std::size_t>(channel) - 1];
        pick = std::clamp(pick + moveMs, StartTimeMs(), EndTimeMs());
        break;
    }
    case Mode::PickLimits: {
        float& limit = m_topActive ? m_top : m_bottom;
        limit = std::clamp(limit + moveMs / 1e3f, StartTimeMs() / 1e3f, EndTimeMs() / 1e3f);
        break;
    }
    }
    SendPickState();
}

void CAdjustDispGainDlg::Step(int direction)
{
    if ((m_mode != Mode::OneGain && m_mode != Mode::PickBreaks) || !m_record)
        return;
    const int traces = static_cast<int>(m_record->traces.size());
    for (int trace = m_current + direction; trace >= 0 && trace < traces; trace += direction)
        if (IsShown(trace)) {
            m_current = trace;
            break;
        }
    ShowChannel();
    SendPickState();
}

std::optional<float> CAdjustDispGainDlg::AdjustOnePick(int trace, float suggestedMs)
{
    const int channel = m_record->traces.at(static_cast<std::size_t>(trace)).channel;
    const bool indexed = channel >= 1 && static_cast<std::size_t>(channel) <= m_picks->size();
    if (indexed)
        (*m_picks)[static_cast<std::size_t>(channel) - 1] = std::max(suggestedMs, StartTimeMs());
    m_current = trace;
    CAdjustDispGainDlg one(Mode::AdjustPick, *this);
    if (!one.Run())
        return std::nullopt;
    return indexed ? std::optional((*m_picks)[static_cast<std::size_t>(channel) - 1]) : std::optional(suggestedMs);
}

bool CAdjustDispGainDlg::EditPickLimits()
{
    CAdjustDispGainDlg limits(Mode::PickLimits, *this);
    if (!limits.Run())
        return false;
    m_top = limits.m_top;
    m_bottom = limits.m_bottom;
    return true;
}

void CAdjustDispGainDlg::AdjustTraceGain()
{
    CAdjustDispGainDlg gain(Mode::OneGain, *this);
    gain.m_startAtFirstTrace = false;
    gain.Run();
}

void CAdjustDispGainDlg::keyPressEvent(QKeyEvent* event)
{
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Up: Arrow(-1, event->isAutoRepeat()); return;
    case Qt::Key_Down: Arrow(1, event->isAutoRepeat()); return;
    case Qt::Key_Left: Step(-1); return;
    case Qt::Key_Right: Step(1); return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (m_mode == Mode::PickLimits) {
            m_topActive = !m_topActive;
            ShowChannel();
            SendPickState();
        }
        return;
    case Qt::Key_8:
        if (m_mode == Mode::PickBreaks && m_link.print)
            m_link.print();
        return;
    case Qt::Key_Period:
    case Qt::Key_Comma: // the keypad's decimal point in some layouts
        if (m_pickMode && (event->key() == Qt::Key_Period || keypad)) {
            AdjustTraceGain();
            SendPickState();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;
    case Qt::Key_Escape:
    case Qt::Key_Clear: reject(); return;
    default: CZovDialog::keyPressEvent(event);
    }
}

void CAdjustDispGainDlg::OnOK()
{
    switch (m_mode) {
    case Mode::OneGain:
        m_current = -1;
        SendPickState();
        break;
    case Mode::PickBreaks: {
        const int current = m_current;
        m_pickMode = false;
        m_current = -1;
        SendPickState();
        const int onLimit = PicksOnBottomLimit();
        const std::string onLimitText = onLimit == 0 ? "" : PicksOnBottomLimitText(onLimit) + "\n\n";
        if (Confirm(this, fmt::sprintf("%sSave break file as %s?", onLimitText, m_breakPath))) {
            BreakRecord breaks{m_record->lineId, m_record->metric, m_record->sourceLocation, {}};
            for (const PickRecord::Trace& trace : m_record->traces)
                breaks.traces.push_back({trace.channel, trace.location});
            if (!WriteBreakFile(m_breakPath, breaks, *m_picks, GuiPrompts(this))) {
                // The picks stay on the screen: the operator may make room for the file and try again, or leave.
                m_pickMode = true;
                m_current = current;
                SendPickState();
                return;
            }
        }
        break;
    }
    case Mode::PickLimits:
        if (!(m_top < m_bottom)) {
            ShowMessage(this, "Bottom limit must be greater than top limit");
            return;
        }
        break;
    default: break;
    }
    CZovDialog::OnOK();
}

void CAdjustDispGainDlg::OnCancel()
{
    if (m_mode == Mode::OneGain || m_mode == Mode::PickBreaks) {
        m_pickMode = false;
        m_current = -1;
        SendPickState();
    }
    CZovDialog::OnCancel();
}
