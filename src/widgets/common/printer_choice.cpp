#include "widgets/common/printer_choice.h"

#include "widgets/zov_dialog.h"

#include <QPrinterInfo>
#include <algorithm>

std::vector<std::string> PrinterNames()
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    names.emplace_back(kPdfPrinterName);
    return names;
}

std::string PrinterInUse(const std::string& storedName)
{
    const std::vector<std::string> names = PrinterNames();
    if (std::ranges::find(names, storedName) != names.end())
        return storedName;
    // A window that chose none prints on the system's default printer, while there is one.
    if (storedName.empty() && names.size() > 1) {
        const QString fallback = QPrinterInfo::defaultPrinterName();
        return fallback.isEmpty() ? names.front() : fallback.toStdString();
    }
    return std::string(kPdfPrinterName);
}

std::optional<std::string> ChoosePrinter(const std::string& title, const std::string& storedName, QWidget* parent)
{
    const std::vector<std::string> names = PrinterNames();
    const auto inUse = std::ranges::find(names, PrinterInUse(storedName));
    int chosen = static_cast<int>(inUse - names.begin());

    class PrinterDlg : public CZovDialog {
    public:
        PrinterDlg(const std::string& title, const std::vector<std::string>& names, int& chosen, QWidget* parent)
            : CZovDialog(title, parent)
        {
            Body().Combo("printer", "Print on", &chosen, names);
            Body().Label("pdfNote", "A PDF file goes to the data folder, named after the window and the time.");
        }
    } dialog(title, names, chosen, parent);
    if (!dialog.DoModal())
        return std::nullopt;
    return names.at(static_cast<std::size_t>(std::clamp<int>(chosen, 0, std::ssize(names) - 1)));
}
