#include "display/framework/view_menus.h"

#include "core/frame_messages.h"
#include "core/messages.h"
#include "display/framework/print_job.h"
#include "model/params/live_params.h"

#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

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
    std::unique_ptr<QPrinter> printer = MakeSystemPrinter(setup);
    if (!printer && !setup.device.empty()) {
        // The chosen printer is gone: the set-up starts from the default one, which the window prints on meanwhile.
        PostErrorLogMessage("%s printer error: was set to be %s", window, setup.device);
        printer = MakeSystemPrinter(PrinterSetup{});
        if (printer) {
            setup = PrinterSetup{};
            setup.device = printer->printerName().toStdString();
            setup.SetDeviceName(setup.device);
            params.Publish();
            FormatLogMessage("*** %s printer error: set to default printer %s", window, setup.device);
        }
    }
    if (!printer) {
        PostMessageBox("Failed! Run Printer Setup First.");
        return;
    }
    QPrintDialog dialog(printer.get(), parent);
    dialog.setWindowTitle(QString::fromStdString(window + " Printer Setup"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    setup.device = printer->printerName().toStdString();
    setup.SetDeviceName(setup.device);
    params.Publish();
}
