#pragma once

#include "display/framework/print_job.h"

#include <filesystem>
#include <latch>

// Prints go to an A4 PDF at 150 dpi once the test lets them start.
PrinterFactory PdfPrinter(const std::filesystem::path& pdf, std::latch& mayPrint);
// How many pages a PDF holds.
int PdfPages(const std::filesystem::path& path);
