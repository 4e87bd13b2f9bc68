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

StatusTexts ComposeStatus(const CLogDoc& survey)
{
    const CParams& p = survey.Params();
    StatusTexts texts;
    const BoardCommands* boards = survey.Boards();
    const bool acquiring = boards && boards->IsAcquiring();
    if (acquiring) {
        texts.acquisition = "ACQUIRE";
        texts.colour = StatusColour::Yellow;
    } else if (survey.IsArmed()) {
        texts.acquisition = "ARMED";
        texts.colour = StatusColour::Green;
    } else {
        texts.acquisition = "DISARMED";
        texts.colour = StatusColour::Red;
    }
    texts.sampling = acquiring ? "SAMPLING" : "        ";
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
    const std::array<const std::string*, 7> values{&texts.acquisition, &texts.sampling,  &texts.shotGain,
                                                   &texts.stack,       &texts.dataState, &texts.shotLocation,
                                                   &texts.triggerMode};
    for (std::size_t pane = 0; pane < m_panes.size(); ++pane)
        m_panes[pane]->setText(QString::fromStdString(*values[pane]));
    SetColour(texts.colour);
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
