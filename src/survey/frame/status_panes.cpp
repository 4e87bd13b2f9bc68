#include "survey/frame/status_panes.h"

#include "geometry/refraction/tomography_runner.h"
#include "model/params/params.h"
#include "model/record/data_element_pool.h"
#include "survey/log_doc.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

// The widest text of each pane, which sizes it.
constexpr std::array<const char*, 7> kWidest{"PROCESSING DATA",
                                             "SAMPLING",
                                             "SHOT: XXXXXXXXXX",
                                             "STACK XXXXXX (100%)",
                                             "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
                                             "SHOT LOC:  XXXXXXXXXX",
                                             "AUTO-TRIGGER: (1000000/1000000)"};

const char* ColourName(StatusColour colour)
{
    switch (colour) {
    case StatusColour::Green: return "#00ff00";
    case StatusColour::Yellow: return "#ffff00";
    default: return "#ff0000";
    }
}

} // namespace

std::string TriggerModeText(const CLogDoc& survey)
{
    const CParams& p = survey.Params();
    switch (p.m_triggerMode) {
    case TriggerMode::Auto:
        return p.m_iAutoTriggerLimit < 1
                   ? "AUTO-TRIGGER"
                   : fmt::sprintf("AUTO-TRIGGER: %d/%d", survey.AutoTriggerCount(), p.m_iAutoTriggerLimit);
    case TriggerMode::BasicSelf: return "BASIC SELF-TRIGGER";
    case TriggerMode::AdvancedSelf: return "ADVANCED SELF-TRIGGER";
    default: return "       ";
    }
}

AcquisitionPane ComposeAcquisitionPane(const AcquisitionActivity& activity, bool armed)
{
    using enum NoiseMonitorState;
    if (activity.state == Idle || activity.state == Disarmed || activity.state == Armed) {
        const NoiseMonitorState arming = armed ? Armed : Disarmed;
        AcquisitionPane pane{armed ? "ARMED" : "DISARMED", armed ? StatusColour::Green : StatusColour::Red};
        if (activity.state != arming)
            pane.settle = AcquisitionPane::Settle{activity.state, arming};
        // Nothing is acquired or sent once a shot is over: a loop whose stop never came ends then.
        pane.stopLoops = activity.state == Idle;
        return pane;
    }
    // Whatever the controller or the boards are doing says most; the bare state only when nothing is.
    const std::pair<bool, const char*> doing[] = {
        {activity.receivingPilot, "RECEIVING PILOT"}, {activity.sendingPilot, "SENDING PILOT"},
        {activity.processingData, "PROCESSING DATA"}, {activity.sendingData, "SENDING DATA"},
        {activity.state == Triggered, "ACQUIRE"},     {activity.state == Acquiring, "BUSY"}};
    for (const auto& [holds, text] : doing)
        if (holds)
            return {text, StatusColour::Yellow};
    return {};
}

StatusTexts ComposeStatus(const CLogDoc& survey)
{
    const CParams& p = survey.Params();
    StatusTexts texts;
    const BoardCommands* boards = survey.Boards();
    const AcquisitionActivity activity = boards ? boards->Activity() : AcquisitionActivity{};
    texts.acquisition = ComposeAcquisitionPane(activity, survey.IsArmed());
    texts.sampling = activity.state == NoiseMonitorState::Triggered ? "SAMPLING" : "        ";
    texts.shotGain = p.m_bAgcOn ? "SHOT: AGC" : p.m_bNormalizeOn ? "SHOT: NORMALIZE" : "SHOT: FIXED GAIN";
    texts.stack = fmt::sprintf("STACK %d", p.m_iStackCount.Get());
    if (const CSeisData* record = survey.GetServices().pool.Find(p.m_iCurDataNdx))
        texts.dataState = record->GetDataStateText();
    texts.shotLocation = fmt::sprintf("SHOT LOC: %g", p.m_fShotLocation);
    // While the tomography runs, its pane says so in place of the trigger mode.
    const TomographyRunner* tomography = survey.GetServices().tomography;
    texts.triggerMode = tomography && tomography->IsRunning() ? tomography->RunningText() : TriggerModeText(survey);
    return texts;
}

FrameStatusBar::FrameStatusBar()
{
    setObjectName("statusBar");
    for (std::size_t pane = 0; pane < m_panes.size(); ++pane) {
        auto* label = new QLabel;
        label->setObjectName(QString("pane%1").arg(pane));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // The widest text of each pane sets its share of the bar. The shares shrink with the frame, so that the bar
        // never makes the frame wider than the screen; a text too long for its pane is cut at the edge.
        const int width = QFontMetrics(label->font()).horizontalAdvance(kWidest[pane]) / (pane == 4 ? 2 : 1) + 8;
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(width / 2);
        addPermanentWidget(label, width);
        m_panes[pane] = label;
    }
}

void FrameStatusBar::Show(const StatusTexts& texts)
{
    if (texts.acquisition.text) {
        m_panes[0]->setText(QString::fromStdString(*texts.acquisition.text));
        SetColour(texts.acquisition.colour);
    }
    const std::array<const std::string*, 6> values{&texts.sampling,  &texts.shotGain,     &texts.stack,
                                                   &texts.dataState, &texts.shotLocation, &texts.triggerMode};
    for (std::size_t pane = 0; pane < values.size(); ++pane)
        m_panes[pane + 1]->setText(QString::fromStdString(*values[pane]));
}

void FrameStatusBar::ShowAcquisition(const std::string& text, StatusColour colour)
{
    m_panes[0]->setText(QString::fromStdString(text));
    SetColour(colour);
    repaint();
}

std::string FrameStatusBar::PaneText(int pane) const
{
    return m_panes.at(static_cast<std::size_t>(pane))->text().toStdString();
}

void FrameStatusBar::SetColour(StatusColour colour)
{
    if (m_coloured && colour == m_colour)
        return;
    m_colour = colour;
    m_coloured = true;
    setStyleSheet(QString("QStatusBar, QStatusBar QLabel { background: %1; color: black; }").arg(ColourName(colour)));
}
