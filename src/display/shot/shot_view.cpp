#include "display/shot/shot_view.h"

#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "display/framework/view_menus.h"
#include "display/shot/shot_settings.h"
#include "display/shot/shot_window.h"
#include "model/params/live_params.h"
#include "widgets/common/printer_choice.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <fmt/printf.h>

ShotView::ShotView(LiveParams& params, QWidget* parent) : DisplayView(parent), m_params(params)
{
    setObjectName("shotView");
}

void ShotView::UpdateShotDisp()
{
    m_params.Publish();
    if (m_window)
        m_window->Post(WindowMsg::Command{DisplayCmd::NewSettings{}});
}

void ShotView::keyPressEvent(QKeyEvent* event)
{
    CParams& params = m_params.Live();
    // Without a record being acquired into, the keys do nothing at all.
    if (params.m_iCurDataNdx.Get() == -1 || !m_window) {
        event->accept();
        return;
    }
    const ShotKeyResult result = ApplyShotKey(ShotKeyOf(event->key()), params, m_window->ShownSpan(params));
    if (result.settingsChanged)
        UpdateShotDisp();
    if (result.frameCommand != 0)
        PostFrameCommand(static_cast<CommandId>(result.frameCommand));
    DisplayView::keyPressEvent(event);
}

void ShotView::FillContextMenu(QMenu& menu)
{
    CParams& p = m_params.Live();
    const bool correlating = p.m_CorrelationA.m_bCorrelationOn || p.m_iAcqCorrelationType != CorrelationType::None;
    auto add = [&](const std::string& name, const std::string& text, std::function<void()> action) {
        QAction* item = menu.addAction(QString::fromStdString(text));
        item->setObjectName(QString::fromStdString(name));
        connect(item, &QAction::triggered, this, std::move(action));
        return item;
    };

    // The spike threshold of the trace under the pointer, when that trace is one of the four spike channels.
    if (const auto readout = m_window ? m_window->LastReadout() : std::nullopt; readout && !correlating) {
        for (int entry = 0; entry < CSpike::kSpikeChannels; ++entry) {
            if (p.m_SpikeA.m_SpikeParam[static_cast<std::size_t>(entry)].m_iSpikeChannel != readout->channel)
                continue;
            const auto amplitude = static_cast<float>(readout->scaledValue);
            add("setSpikeThreshold",
                fmt::sprintf("&Set display spike threshold for trace %d to %g mV", readout->channel, amplitude),
                [this, entry, amplitude] {
                    m_params.Live().m_SpikeA.m_SpikeParam[static_cast<std::size_t>(entry)].m_fThresholdInMV = amplitude;
                    UpdateShotDisp();
                });
            break;
        }
    }
    if (!correlating)
        add("toggleDisplaySpike",
            p.m_SpikeA.m_bSpikeOn ? "&Disable Display Spike Filter" : "&Enable Display Spike Filter", [this] {
                m_params.Live().m_SpikeA.m_bSpikeOn = !m_params.Live().m_SpikeA.m_bSpikeOn;
                UpdateShotDisp();
            });
    if (p.m_SurveyType != SurveyType::Marine)
        add("displayCorrelationSetup", "&Display Correlation setup",
            [] { PostFrameCommand(CommandId::DisplayCorrelation); });
    AddTraceKindItems(menu, p.m_TraceTypeShotDisp, [this] { UpdateShotDisp(); });
    add("displayBoundary", "Display &Boundary", [] { PostFrameCommand(CommandId::ShotDisplayBoundary); });
    add("toggleToolTips", p.m_bShotWndToolTipsEnable ? "Hide Shot Window &Tool Tips" : "Show Shot Window &Tool Tips",
        [this] {
            CParams& live = m_params.Live();
            live.m_bShotWndToolTipsEnable = !live.m_bShotWndToolTipsEnable;
            m_params.Publish();
            if (!live.m_bShotWndToolTipsEnable)
                RemoveReadout();
        });
}

void ShotView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    FillContextMenu(menu);
    menu.exec(event->globalPos());
}

void ShotView::RunPrinterSetup()
{
    RunWindowPrinterSetup(this, m_params, m_params.Live().m_ShotPrinter, "Shot");
}
