// The survey log printed from the running controller, on a line printer that is a pseudo-terminal of the test.

#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <QRect>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gmock/gmock.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Both sides of a pseudo-terminal in raw mode, so that what the printer writes arrives as it was written. The test
// keeps the printer's side open too, so that nothing written is lost when the controller closes its port.
class PrinterLine {
public:
    PrinterLine()
    {
        char name[128] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&m_reader, &m_device, name, &raw, nullptr) != 0)
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        m_name = name;
    }
    ~PrinterLine()
    {
        close(m_reader);
        close(m_device);
    }
    PrinterLine(const PrinterLine&) = delete;
    PrinterLine& operator=(const PrinterLine&) = delete;

    const std::string& Name() const { return m_name; }

    // What came until `done` holds of it, or nothing came for the quiet time.
    std::string ReadUntil(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds quiet = 10s)
    {
        std::string text;
        pollfd readable{m_reader, POLLIN, 0};
        while (!done(text) && poll(&readable, 1, static_cast<int>(quiet.count())) > 0) {
            char block[4096];
            const ssize_t got = read(m_reader, block, sizeof block);
            if (got <= 0)
                break;
            text.append(block, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    int m_reader = -1;
    int m_device = -1;
    std::string m_name;
};

// What a print from the last restart should give of the log: its lines from the last "Restarting" or "New Survey"
// line, CR LF each, without the noisy-channel and error lines.
std::string PrintFromRestart(const std::string& log)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < log.size();) {
        const std::size_t end = std::min(log.find('\n', start), log.size());
        std::string line = log.substr(start, end - start);
        if (line.ends_with('\r'))
            line.pop_back();
        if (line.starts_with("Restarting") || line.starts_with("New Survey"))
            lines.clear();
        if (!line.starts_with("---") && !line.starts_with("***"))
            lines.push_back(line);
        start = end + 1;
    }
    std::string printed;
    for (const std::string& line : lines)
        printed += line + "\r\n";
    return printed;
}

} // namespace

// Print Now from the log window's switches, on a thermal printer of the port table: the file from its last restart,
// CR LF each, without the lines that are switched off, then the printer's paper feed.
TEST(Controller, PrintNowGivesTheLogFromItsLastRestartOnThePrinterPort)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Close(creating);

    PrinterLine printer;
    StoreSetting("Ports", "LPT1", printer.Name());
    KeptProcess& running = controller.Start();
    controller.WaitUntilReady(2);
    ASSERT_THAT(SurveyLog(), testing::HasSubstr("Restarting"));

    // A right-click in the log window, at the right of the main window in either layout, opens its switches; the
    // printer is chosen from there.
    const QRect frame = desktop.WindowRect("QV_Survey.0000.log");
    desktop.Click("QV_Survey.0000.log", frame.width() - 70, frame.height() / 3, 3);
    desktop.Activate("Log Display Parameters");
    desktop.Keys("alt+s");
    desktop.Activate("Log Printer Setup");
    desktop.Type("FTP-441");
    desktop.Keys("Tab");
    desktop.Type("LPT1:");
    desktop.Keys("Return");
    desktop.WaitUntilClosed("Log Printer Setup");

    // Noisy channels and errors off, then Print Now.
    desktop.Activate("Log Display Parameters");
    desktop.Keys("Tab space Tab space alt+n");
    const std::string feed = [] {
        std::string lines;
        for (int line = 0; line < 16; ++line)
            lines += "\r\n";
        return lines;
    }();
    const std::string printed = printer.ReadUntil([&](const std::string& text) { return text.ends_with(feed); });
    // The log may have grown by a line since the print took it.
    const std::string body = printed.substr(0, printed.size() - feed.size());
    EXPECT_THAT(PrintFromRestart(SurveyLog()), testing::StartsWith(body));
    EXPECT_THAT(body, testing::HasSubstr("Seismic System Running And Ready"));
    EXPECT_THAT(printed, testing::StartsWith("Restarting"));

    desktop.Keys("Escape");
    controller.Close(running);
}
