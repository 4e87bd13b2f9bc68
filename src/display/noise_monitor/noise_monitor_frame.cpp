#include "display/noise_monitor/noise_monitor_frame.h"

#include "core/operator/frame_messages.h"
#include "display/framework/display_frame.h"
#include "display/framework/view_menus.h"
#include "display/noise_monitor/noise_monitor_window.h"
#include "model/params/live_params.h"
#include "network/acquisition/noise/noise_monitor_driver.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

NoiseMonitorView::NoiseMonitorView(LiveParams& params, std::function<void()> saveParameters, QWidget* parent)
    : DisplayView(parent), m_params(params), m_saveParameters(std::move(saveParameters))
{
    setObjectName("noiseMonitorView");
}

void NoiseMonitorView::SettingsChanged()
{
    m_params.Publish();
    if (DisplayWindow* window = Window())
        window->Post(WindowMsg::Command{DisplayCmd::NewSettings{}});
}

void NoiseMonitorView::keyPressEvent(QKeyEvent* event)
{
    CParams& p = m_params.Live();
    bool changed = false;
    switch (event->key()) {
    case Qt::Key_Up: changed = StepNoiseMonitorScaleUp(p.m_fNoiseMonitorScale); break;
    case Qt::Key_Down: changed = StepNoiseMonitorScaleDown(p.m_fNoiseMonitorScale); break;
    case Qt::Key_Right: changed = StepNoiseMonitorScaleUp(p.m_fPilotAuxWackerNoiseMonitorScale); break;
    case Qt::Key_Left: changed = StepNoiseMonitorScaleDown(p.m_fPilotAuxWackerNoiseMonitorScale); break;
    default: DisplayView::keyPressEvent(event); return;
    }
    if (changed) {
        SettingsChanged();
        if (m_saveParameters)
            m_saveParameters();
    }
    event->accept();
}

void NoiseMonitorView::FillContextMenu(QMenu& menu)
{
    AddTraceKindItems(menu, m_params.Live().m_TraceTypeNoiseMonitorDisp, [this] { SettingsChanged(); });
    AddFrameCommandItem(menu, "noiseMonitorParameters", "&Noise Monitor Parameters", CommandId::NoiseMonitorParameters);
}

void NoiseMonitorView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    FillContextMenu(menu);
    menu.exec(event->globalPos());
}

DisplayFrame* MakeNoiseMonitorFrame(LiveParams& params, int channels, const DisplayFrameLinks& links, QWidget* parent)
{
    auto* frame = new DisplayFrame("NoiseMonitorWnd", "Noise Monitor", parent);
    auto* view = new NoiseMonitorView(params, links.saveParameters);
    NoiseBlockSource source;
    if (const NoiseMonitorDriver* noise = links.noise)
        source = [noise](std::int64_t block, std::span<float> into) { return noise->CopyBlock(block, into); };
    auto window = std::make_unique<NoiseMonitorWindow>(*view, params, channels, std::move(source));
    if (links.noiseBlocks)
        window->TakeBlocksFrom(*links.noiseBlocks);
    ConnectWindow(*window, links);
    frame->SetContent(view, std::move(window));
    return frame;
}
