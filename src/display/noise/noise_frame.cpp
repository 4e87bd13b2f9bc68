#include "display/noise/noise_frame.h"

#include "core/frame_messages.h"
#include "display/framework/display_frame.h"
#include "display/framework/menu_view.h"
#include "display/noise/noise_window.h"
#include "model/params/params.h"

#include <QMenu>

DisplayFrame* MakeNoiseFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent)
{
    auto* frame = new DisplayFrame("NoiseWnd", "Noise", parent);
    auto* view = new MenuView(params, {
                                          .objectName = "noiseView",
                                          .printerName = "Noise",
                                          .printer = [](CParams& p) -> PrinterSetup& { return p.m_NoisePrinter; },
                                          .fillMenu =
                                              [](QMenu& menu) {
                                                  QAction* item = menu.addAction("&Noise Parameters");
                                                  item->setObjectName("noiseParameters");
                                                  QObject::connect(item, &QAction::triggered, &menu, [] {
                                                      PostFrameCommand(CommandId::NoiseParameters);
                                                  });
                                              },
                                      });
    auto window = std::make_unique<NoiseWindow>(*view, params, links.system);
    if (links.records)
        window->TakeRecordsFrom(*links.records);
    if (links.commands)
        window->TakeCommandsFrom(*links.commands);
    if (links.printers)
        window->SetPrinterFactory(links.printers);
    frame->SetContent(view, std::move(window));
    return frame;
}
