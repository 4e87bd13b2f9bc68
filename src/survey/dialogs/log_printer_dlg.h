#pragma once

#include "model/params/records/printer_setup.h"
#include "widgets/zov_dialog.h"

// Chooses the printer of the survey log: its name, by which a thermal printer is known, and the port that it hangs on.
class CLogPrinterDlg : public CZovDialog {
public:
    explicit CLogPrinterDlg(PrinterSetup& printer, QWidget* parent = nullptr);
};
