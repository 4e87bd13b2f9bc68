#include "survey/dialogs/log_printer_dlg.h"

#include "platform/qt_text.h"
#include "platform/serial_line.h"

#include <QPrinterInfo>

CLogPrinterDlg::CLogPrinterDlg(PrinterSetup& printer, QWidget* parent) : CZovDialog("Log Printer Setup", parent)
{
    std::vector<std::string> printers;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        printers.push_back(FromQString(name));
    std::vector<std::string> ports;
    for (const char* kind : {"LPT", "COM"})
        for (int number = 1; number <= 4; ++number)
            ports.push_back(kind + std::to_string(number) + ":");
    Form& form = Body();
    auto& device = form.EditableCombo("device", "Printer", printer.device, printers).Width(30);
    auto& port = form.EditableCombo("port", "Port", printer.port, ports).Width(12);
    form.Label("The log is printed as plain text on the port, which must be one of the ports of the settings.")
        .Wrapped(60);
    OnCheck([&port] { return PrinterPortPath(port.Value()) || port.Refuse("Please choose a port such as LPT1:"); });
    OnStore([&printer, &device, &port] {
        printer.device = device.Value();
        printer.port = port.Value();
        printer.SetDeviceName(printer.device);
    });
}
