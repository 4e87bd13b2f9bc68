#pragma once

// Where a window prints: one of the computer's printers, or a PDF file in the data folder, which is also what a
// computer without a printer prints to.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// The name that a window's printer set-up stores for the PDF file.
inline constexpr std::string_view kPdfPrinterName = "PDF file";

// The printers that the system offers, then the PDF file.
std::vector<std::string> PrinterNames();

// The printer that a window with this stored name prints on: the name itself while the system has it, the PDF file
// for a window that has none or whose printer has gone.
std::string PrinterInUse(const std::string& storedName);

// Asks which of PrinterNames() to print on, starting from the one in use. Nothing on Cancel.
std::optional<std::string> ChoosePrinter(const std::string& title, const std::string& storedName,
                                         QWidget* parent = nullptr);
