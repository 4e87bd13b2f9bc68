#include "display/trigger/trigger_frame.h"

#include "core/frame_messages.h"
#include "display/framework/display_frame.h"
#include "display/framework/menu_view.h"
#include "display/framework/view_menus.h"
#include "display/trigger/trigger_window.h"
#include "model/params/params.h"

#include <QMenu>

DisplayFrame* MakeTriggerFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent)
{
    auto* frame = new DisplayFrame("TriggerWnd", "Trigger", parent);
    auto* view = new MenuView(params, {
                                          .objectName = "triggerView",
                                          .printerName = "Trigger",
                                          .printer = [](CParams& p) -> PrinterSetup& { return p.m_TriggerPrinter; },
                                          .fillMenu =
                                              [](QMenu& menu) {
                                                  AddFrameCommandItem(menu, "triggerParameters", "&Trigger Parameters",
                                                                      CommandId::TriggerParameters);
                                              },
                                      });
    auto window = std::make_unique<TriggerWindow>(*view, params);
    ConnectWindow(*window, links);
    frame->SetContent(view, std::move(window));
    return frame;
}
