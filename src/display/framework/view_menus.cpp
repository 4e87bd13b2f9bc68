#include "display/framework/view_menus.h"

#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "display/framework/print_job.h"
#include "model/params/live_params.h"
#include "widgets/common/printer_choice.h"

#include <QMenu>

void AddTraceKindItems(QMenu& menu, CTraceTypeDisp& kinds, const std::function<void()>& changed)
{
    auto add = [&](const char* name, const char* text, std::function<void()> action) {
        QAction* item = menu.addAction(QString::fromLatin1(text));
        item->setObjectName(QString::fromLatin1(name));
        QObject::connect(item, &QAction::triggered, &menu, [action = std::move(action), changed] {
            action();
            changed();
        });
    };
    const bool auxKinds = kinds.m_bDisplayWacker && kinds.m_bDisplayPilot && kinds.m_bDisplaySoftAux;
    const bool anyAuxKind = kinds.m_bDisplayWacker || kinds.m_bDisplayPilot || kinds.m_bDisplaySoftAux;
    CTraceTypeDisp* selection = &kinds;
    if (!(auxKinds && !kinds.m_bDisplayData))
        add("showAuxOnly", "&Show Wacker/Pilot/Aux Channel Only (within Start and End channel boundary)", [selection] {
            selection->SetDisplayAllKinds(true);
            selection->SetDisplayData(false);
        });
    if (anyAuxKind)
        add("showDataOnly", "Show &Data Channel Only (within Start and End channel boundary)",
            [selection] { selection->DisplayDataOnly(); });
    if (!kinds.IsAllKindsDisplayed())
        add("showAllKinds", "Show &All Channel Type (within Start and End channel boundary)",
            [selection] { selection->SetDisplayAllKinds(true); });
}

void AddFrameCommandItem(QMenu& menu, const char* name, const char* text, CommandId command)
{
    QAction* item = menu.addAction(QString::fromLatin1(text));
    item->setObjectName(QString::fromLatin1(name));
    QObject::connect(item, &QAction::triggered, &menu, [command] { PostFrameCommand(command); });
}

void RunWindowPrinterSetup(QWidget* parent, LiveParams& params, PrinterSetup& setup, const std::string& window)
{
    // The chosen printer may have gone: the set-up starts from the one that the window prints on meanwhile.
    if (!setup.device.empty() && PrinterInUse(setup.device) != setup.device)
        FormatLogMessage("*** %s printer %s is not there: printing on %s\n", window, setup.device,
                         PrinterInUse(setup.device));
    const std::optional<std::string> chosen = ChoosePrinter(window + " Printer Setup", setup.device, parent);
    if (!chosen)
        return;
    setup = PrinterSetup{};
    setup.device = *chosen;
    setup.SetDeviceName(setup.device);
    params.Publish();
}
