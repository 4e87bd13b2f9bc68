#pragma once

#include "core/operator/frame_messages.h"
#include "model/params/records/printer_setup.h"
#include "platform/descriptor.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

// The survey log on a line printer, or on the thermal printer of a console unit, as raw text through its port: line by
// line as the log grows (live printing), and the whole file on request. One thread owns the port and does everything in
// the order asked, so that a print of the file and the live lines never write over each other.
class LogPrinter {
public:
    static constexpr std::size_t kLongestLine = 255; // a longer line of the file is printed in pieces

    LogPrinter();
    LogPrinter(const LogPrinter&) = delete;
    LogPrinter& operator=(const LogPrinter&) = delete;
    // Ends what is being printed at its next line, and drops what waits.
    ~LogPrinter();

    // Live printing on, with this printer, or off: then a thermal printer gets its paper feed and the port is closed.
    void SetLive(bool live, const PrinterSetup& printer);
    bool IsLive() const;
    // A line as it goes to the log; nothing while live printing is off.
    void PrintLine(std::string_view text);
    // The file, with the lines that the request asks for. False, with nothing done, while another print of the file
    // is waiting or running.
    bool PrintFile(const std::filesystem::path& log, const LogPrintRequest& request, const PrinterSetup& printer);
    // Until everything asked has been done; for tests.
    void Flush();

    // The position of the last "Restarting" or "New Survey" line of a log file, where "from restart" starts; 0 when
    // there is none.
    static std::size_t FindRestart(const std::filesystem::path& log);

private:
    struct Live {
        bool on;
        PrinterSetup printer;
    };
    struct Line {
        std::string text;
    };
    struct FilePrint {
        std::filesystem::path log;
        LogPrintRequest request;
        PrinterSetup printer;
    };
    using Job = std::variant<Live, Line, FilePrint>;

    void Run(std::stop_token stop);
    void Do(Live& live);
    void Do(Line& line);
    void Do(FilePrint& print);
    bool Open(const PrinterSetup& printer);
    void Close();
    void Write(std::string_view text);
    void WriteLine(std::string_view text);
    void Feed();

    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_live = false;      // as asked, so that lines are taken from then on
    bool m_filePrint = false; // one is waiting or running
    bool m_busy = false;      // a job is being done

    // The printer thread's own.
    Descriptor m_port;
    PrinterSetup m_printer;
    bool m_printing = false; // live, on the thread
    bool m_thermal = false;
    bool m_wideThermal = false;
    bool m_toldOpenFailure = false; // once until the port opens again

    std::jthread m_thread;
};
