#pragma once

#include <QPrinter>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

struct PrinterSetup;

// Makes the printer of a print, on the print's own thread. Null: no printer can be had.
using PrinterFactory = std::function<std::unique_ptr<QPrinter>(const PrinterSetup& setup)>;

// The window's chosen printer, else the default one, else a PDF file of the document in the folder, named after it
// and the time; null only when it would be a PDF file and there is no folder.
std::unique_ptr<QPrinter> MakeSystemPrinter(const PrinterSetup& setup, const std::filesystem::path& pdfFolder = {},
                                            std::string_view document = "Print");
// Whether the chosen printer is one of the thermal roll printers, and whether the wide one.
bool IsThermalPrinter(const std::string& deviceName, bool* wide = nullptr);

// One print of a display window at a time, on a thread of its own. A print is asked to stop and joined, never killed;
// the window goes on drawing meanwhile. All displays share one printer lock, so that only one prints at a time.
class PrintJob {
public:
    struct Control {
        std::stop_token stop;
        std::function<void(const std::string& text)> progress;
        bool Cancelled() const { return stop.stop_requested(); }
    };
    // Prints on the printer; the job has the printer lock while it runs.
    using Body = std::function<void(QPrinter& printer, const Control& control)>;
    // Runs on the job's thread on every way out, even when no page was printed.
    using Ended = std::function<void()>;

    PrintJob() = default;
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    ~PrintJob() { Join(); }

    // False, and nothing started, while a print runs.
    // A print to a PDF file goes to `pdfFolder`, and the survey log says where.
    bool Start(const PrinterSetup& setup, std::filesystem::path pdfFolder, PrinterFactory factory, std::string document,
               Body body, Ended ended, std::function<void(const std::string&)> progress);
    bool IsRunning() const;
    void Cancel();
    // Cancels and waits for the print to end.
    void Join();

private:
    mutable std::mutex m_lock;
    std::jthread m_thread;
    std::shared_ptr<std::atomic<bool>> m_running = std::make_shared<std::atomic<bool>>(false);
};
