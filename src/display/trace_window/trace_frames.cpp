#include "display/trace_window/trace_frames.h"

#include "core/operator/frame_messages.h"
#include "display/framework/display_frame.h"
#include "display/framework/menu_view.h"
#include "display/trace_window/trace_window.h"
#include "model/params/live_params.h"

#include <QKeyEvent>

namespace {

DisplayFrame* MakeTraceFrame(const TraceWindowKind& kind, const char* placement, MenuView::Parts parts,
                             LiveParams& params, const DisplayFrameLinks& links, QWidget* parent)
{
    return MakeMenuFrame(placement, kind.name, params, std::move(parts), links, parent, [&](DisplayView& view) {
        return std::make_unique<TraceWindow>(view, kind, params, links.pool, links.system);
    });
}

// The shot window's time and gain keys, on the pilot's settings and within the pilot record.
bool PilotKey(QKeyEvent& event, LiveParams& params, DisplayFrame& frame)
{
    const ShotKey key = event.key() == Qt::Key_Minus ? ShotKey::Minus : ShotKeyOf(event.key());
    auto* window = dynamic_cast<TraceWindow*>(frame.Window());
    if (key == ShotKey::Other || !window)
        return false;
    CParams& p = params.Live();
    DispParams& pilot = p.m_PilotDispParams;
    const ShotKeyResult result =
        ApplyTraceKey(key, {pilot.fStartTime, pilot.fEndTime, pilot.bClip, pilot.bAgcOn || pilot.bNormalizeOn, true},
                      window->ShownSpan(p));
    if (result.settingsChanged) {
        params.Publish();
        window->Post(WindowMsg::Command{DisplayCmd::NewSettings{}});
    }
    if (result.frameCommand != 0)
        PostFrameCommand(static_cast<CommandId>(result.frameCommand));
    return false;
}

} // namespace

DisplayFrame* MakeAuxShotFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent)
{
    return MakeTraceFrame(AuxShotWindowKind(), "AuxShotWnd",
                          {.objectName = "auxShotView",
                           .printerName = "Aux Shot",
                           .printer = [](CParams& p) -> PrinterSetup& { return p.m_AuxShotPrinter; }},
                          params, links, parent);
}

DisplayFrame* MakePilotFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent)
{
    auto frame = std::make_shared<DisplayFrame*>(nullptr);
    DisplayFrame* made = MakeTraceFrame(
        PilotWindowKind(), "PilotWnd",
        {.objectName = "pilotView",
         .printerName = "Pilot",
         .printer = [](CParams& p) -> PrinterSetup& { return p.m_PilotPrinter; },
         .key = [&params, frame](QKeyEvent& event) { return *frame && PilotKey(event, params, **frame); }},
        params, links, parent);
    *frame = made;
    return made;
}
