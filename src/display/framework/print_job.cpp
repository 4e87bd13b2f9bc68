#include "display/framework/print_job.h"

#include "core/operator/messages.h"
#include "model/params/records/printer_setup.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/text.h"
#include "widgets/common/printer_choice.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <QPageLayout>
#include <QPrinterInfo>
#include <condition_variable>

namespace {

// Only one display prints at a time. A print waits for the printer, or for its own cancel.
class SharedPrinter {
public:
    bool Take(std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        if (!m_free.wait(lock, stop, [this] { return !m_busy; }))
            return false;
        m_busy = true;
        return true;
    }

    void Give()
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_busy = false;
        }
        m_free.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_free;
    bool m_busy = false;
};

SharedPrinter g_printer;

} // namespace

bool IsThermalPrinter(const std::string& deviceName, bool* wide)
{
    const bool wideModel = deviceName.find("FTP642") != std::string::npos;
    if (wide)
        *wide = wideModel;
    return deviceName.starts_with("FTP-441") || wideModel;
}

std::unique_ptr<QPrinter> MakeSystemPrinter(const PrinterSetup& setup, const std::filesystem::path& pdfFolder,
                                            std::string_view document)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const std::string name = PrinterInUse(setup.device);
    if (name != kPdfPrinterName) {
        printer->setPrinterName(QString::fromStdString(name));
        if (printer->isValid())
            return printer;
    }
    if (pdfFolder.empty())
        return nullptr;
    std::error_code ignored;
    std::filesystem::create_directories(pdfFolder, ignored);
    const std::string file = fmt::format("{} {}.pdf", document, FormatTime("%Y-%m-%d %H-%M-%S", Clock::Local().fields));
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString((pdfFolder / file).string()));
    return printer;
}

bool PrintJob::IsRunning() const
{
    return m_running->load();
}

bool PrintJob::Start(const PrinterSetup& setup, std::filesystem::path pdfFolder, PrinterFactory factory,
                     std::string document, Body body, Ended ended, std::function<void(const std::string&)> progress)
{
    const std::scoped_lock lock(m_lock);
    if (m_running->load())
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_running->store(true);
    m_thread = std::jthread([setup, pdfFolder = std::move(pdfFolder), factory = std::move(factory),
                             document = std::move(document), body = std::move(body), ended = std::move(ended),
                             progress = std::move(progress), running = m_running](std::stop_token stop) mutable {
        // The window's own thread, and the acquisition's, go first.
        SetUpThread(document, ThreadPriority::Lowest);
        struct EndOfJob {
            const Ended& ended;
            std::atomic<bool>& running;
            ~EndOfJob()
            {
                if (ended)
                    ended();
                running.store(false);
            }
        } end{ended, *running};
        // What the print holds, such as its record's element in the pool, is let go before it counts as ended.
        const Body print = std::move(body);
        // A print in another display goes first.
        if (!g_printer.Take(stop))
            return;
        const struct Taken {
            ~Taken() { g_printer.Give(); }
        } taken;
        const std::unique_ptr<QPrinter> printer =
            factory ? factory(setup) : MakeSystemPrinter(setup, pdfFolder, document);
        if (!printer) {
            PostMessageBox("Failed! Run Printer Setup First.");
            return;
        }
        printer->setDocName(QString::fromStdString(document));
        printer->setFullPage(true);
        // Whatever a print meets ends the print, never the program: the acquisition runs on beside it.
        try {
            print(*printer, Control{stop, progress});
        } catch (const std::exception& error) {
            FormatLogMessage("*** %s failed: %s\n", document, error.what());
            PostMessageBox(fmt::sprintf("%s failed: %s", document, error.what()));
            return;
        }
        // A PDF file has to be found afterwards: by its drive, as the log names every other file.
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
            FormatLogMessage("%s went to %s\n", document,
                             StoredPath(std::filesystem::path(printer->outputFileName().toStdString())));
    });
    return true;
}

void PrintJob::Cancel()
{
    const std::scoped_lock lock(m_lock);
    if (m_thread.joinable())
        m_thread.request_stop();
}

void PrintJob::Join()
{
    const std::scoped_lock lock(m_lock);
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}
