#include "pdf_prints.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <fstream>
#include <regex>
#include <sstream>

int PdfPages(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

PrinterFactory PdfPrinter(const std::filesystem::path& pdf, std::latch& mayPrint)
{
    return [&pdf, &mayPrint](const PrinterSetup&) {
        mayPrint.wait();
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf.string()));
        printer->setResolution(150);
        printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        return printer;
    };
}
