#include "survey/log/log_printer.h"

#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "display/framework/print_job.h"
#include "platform/process.h"
#include "platform/serial_line.h"

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

constexpr auto kWriteTimeout = std::chrono::milliseconds(1000);
constexpr int kFeedLines = 16;
constexpr int kWideFeedLines = 20;

// A terminal line is set raw; a parallel port is written as it is.
Descriptor OpenPort(const std::filesystem::path& device)
{
    Descriptor port(open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (port && isatty(port.Get()))
        return OpenSerialLine(device, LineSettings{});
    return port;
}

bool StartsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

} // namespace

LogPrinter::LogPrinter() : m_thread([this](std::stop_token stop) { Run(std::move(stop)); }) {}

LogPrinter::~LogPrinter()
{
    // A print of a long file to a printer that does not answer would take hours: it ends at the next line.
    m_thread.request_stop();
    m_wake.notify_all();
}

void LogPrinter::SetLive(bool live, const PrinterSetup& printer)
{
    {
        const std::scoped_lock lock(m_mutex);
        m_live = live;
        m_jobs.push_back(Live{live, printer});
    }
    m_wake.notify_all();
}

bool LogPrinter::IsLive() const
{
    const std::scoped_lock lock(m_mutex);
    return m_live;
}

void LogPrinter::PrintLine(std::string_view text)
{
    {
        const std::scoped_lock lock(m_mutex);
        if (!m_live)
            return;
        m_jobs.push_back(Line{std::string(text)});
    }
    m_wake.notify_all();
}

bool LogPrinter::PrintFile(const std::filesystem::path& log, const LogPrintRequest& request,
                           const PrinterSetup& printer)
{
    {
        const std::scoped_lock lock(m_mutex);
        if (m_filePrint)
            return false;
        m_filePrint = true;
        // Live printing goes on after the print as the request says; the lines logged meanwhile wait for it.
        m_live = request.livePrint;
        m_jobs.push_back(FilePrint{log, request, printer});
        m_jobs.push_back(Live{request.livePrint, printer});
    }
    m_wake.notify_all();
    return true;
}

void LogPrinter::Flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void LogPrinter::Run(std::stop_token stop)
{
    SetUpThread("log printer", ThreadPriority::Lowest);
    while (true) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_busy = false;
            m_idle.notify_all();
            if (!m_wake.wait(lock, stop, [this] { return !m_jobs.empty(); }) || stop.stop_requested())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        std::visit([this](auto& what) { Do(what); }, job);
        if (std::holds_alternative<FilePrint>(job)) {
            const std::scoped_lock lock(m_mutex);
            m_filePrint = false;
        }
    }
    if (m_port) {
        Feed();
        Close();
    }
}

bool LogPrinter::Open(const PrinterSetup& printer)
{
    if (m_port) {
        Feed();
        Close();
    }
    m_printer = printer;
    m_thermal = IsThermalPrinter(printer.device, &m_wideThermal);
    // The port of the printer, or else a port that its name is; nothing else is opened.
    const auto tryOpen = [this](const std::string& name) {
        if (const auto device = PrinterPortPath(name))
            m_port = OpenPort(*device);
        return static_cast<bool>(m_port);
    };
    if (tryOpen(printer.port) || tryOpen(printer.device)) {
        m_toldOpenFailure = false;
        return true;
    }
    if (!std::exchange(m_toldOpenFailure, true)) {
        AppendErrorLogLine("Could not access %s, use device name", printer.port);
        AppendErrorLogLine("Could not access %s", printer.device);
    }
    return false;
}

void LogPrinter::Close()
{
    m_port = Descriptor();
}

void LogPrinter::Write(std::string_view text)
{
    if (m_port)
        WriteSerialLine(m_port.Get(), text, kWriteTimeout);
}

void LogPrinter::WriteLine(std::string_view text)
{
    // The printer wants a carriage return before each line feed.
    if (text.size() > 1 && text.ends_with('\n')) {
        text.remove_suffix(1);
        Write(text);
        Write("\r\n");
    } else {
        Write(text);
    }
}

void LogPrinter::Feed()
{
    if (!m_thermal)
        return;
    for (int line = 0; line < (m_wideThermal ? kWideFeedLines : kFeedLines); ++line)
        Write("\r\n");
}

void LogPrinter::Do(Live& live)
{
    m_printing = live.on;
    if (!live.on) {
        if (m_port) {
            Feed();
            Close();
        }
        return;
    }
    // The port opens at the first line, and again at each line after it could not be.
    m_printer = live.printer;
}

void LogPrinter::Do(Line& line)
{
    if (!m_printing)
        return;
    if (!m_port && !Open(m_printer))
        return;
    WriteLine(line.text);
}

std::size_t LogPrinter::FindRestart(const std::filesystem::path& log)
{
    std::ifstream in(log, std::ios::binary);
    std::size_t restart = 0;
    std::size_t position = 0;
    for (std::string line; std::getline(in, line);) {
        if (StartsWith(line, "Restarting") || StartsWith(line, "New Survey"))
            restart = position;
        position += line.size() + 1;
    }
    return restart;
}

void LogPrinter::Do(FilePrint& print)
{
    if (!Open(print.printer)) {
        PostMessageBox("CANNOT OPEN PORT FOR PRINTING", BoxIcon::Warning);
        return;
    }
    std::ifstream in(print.log, std::ios::binary);
    if (!in) {
        PostMessageBox("CANNOT OPEN LOG FILE FOR PRINTING", BoxIcon::Warning);
        Feed();
        Close();
        return;
    }
    // Searched at each print: the file may have been replaced since, even under the same name and inode.
    const std::size_t start = print.request.fromLastRestart ? FindRestart(print.log) : 0;
    in.seekg(static_cast<std::streamoff>(start));
    const std::stop_token stop = m_thread.get_stop_token();
    for (std::string line; !stop.stop_requested() && std::getline(in, line);) {
        const bool complete = !in.eof();
        if ((StartsWith(line, "---") && !print.request.noisyChannelLines) ||
            (StartsWith(line, "***") && !print.request.errorLines))
            continue;
        if (complete)
            line += '\n';
        for (std::size_t piece = 0; piece < line.size(); piece += kLongestLine)
            WriteLine(std::string_view(line).substr(piece, kLongestLine));
    }
    Feed();
    Close();
}
