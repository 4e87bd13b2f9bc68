#include "support/desktop/desktop.h"

#include "platform/process.h"
#include "platform/text.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace {

constexpr int kPatienceMs = 60'000;

std::string Contents(const std::string& file)
{
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

} // namespace

std::string BuiltProgram(const std::string& name)
{
    return BuildFolder() / "bin" / name;
}

// The keeper is spawned as the programs start their own children. A child that starts on the test's memory, as
// Qt's processes do, runs through ThreadSanitizer's hooks there, and would leave a test with threads of its own unable
// to start another.
KeptProcess::KeptProcess(const std::vector<std::string>& command, const Environment& environment)
{
    static int started = 0;
    m_log = TestHome() / (std::filesystem::path(command.at(0)).filename().string() + '-' + std::to_string(++started));

    int input[2] = {-1, -1}, reports[2] = {-1, -1};
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(reports, O_CLOEXEC) != 0)
        throw std::runtime_error("Unable to start " + command.front());
    // However the test ends, the keeper's input ends with it, and then so does the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments{m_log};
    arguments.insert(arguments.end(), command.begin(), command.end());
    std::optional<ChildProcess> keeper = ChildProcess::Start(
        BuiltProgram("process_keeper"),
        {.arguments = arguments, .environment = environment, .input = input[0], .output = reports[1]});
    close(input[0]);
    close(reports[1]);
    m_toKeeper = input[1];
    m_fromKeeper = reports[0];
    if (keeper)
        m_keeper = std::make_unique<ChildProcess>(std::move(*keeper));

    const std::optional<int> id = m_keeper ? ReadReport(kPatienceMs) : std::nullopt;
    if (!id) {
        close(m_toKeeper);
        close(m_fromKeeper);
        throw std::runtime_error("Unable to start " + command.front());
    }
    m_id = *id;
}

KeptProcess::~KeptProcess()
{
    close(m_toKeeper);
    m_keeper->Wait(std::chrono::milliseconds(kPatienceMs));
    close(m_fromKeeper);
}

void KeptProcess::Signal(int signal)
{
    if (!ExitCode())
        kill(m_id, signal);
}

std::optional<int> KeptProcess::ExitCode()
{
    if (!m_exitCode)
        m_exitCode = ReadReport(0);
    return m_exitCode;
}

std::optional<int> KeptProcess::WaitForExit()
{
    if (!m_exitCode)
        m_exitCode = ReadReport(kPatienceMs);
    return m_exitCode;
}

std::string KeptProcess::Output() const
{
    return Contents(m_log + ".out");
}

std::string KeptProcess::Errors() const
{
    return Contents(m_log + ".err");
}

// The number in the keeper's next line.
std::optional<int> KeptProcess::ReadReport(int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::size_t end = 0;
    while ((end = m_reports.find('\n')) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd reports{m_fromKeeper, POLLIN, 0};
        const int ready = poll(&reports, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[256];
        const ssize_t got = ready > 0 ? read(m_fromKeeper, buffer, sizeof buffer) : 0;
        if (got <= 0)
            return std::nullopt;
        m_reports.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string line = m_reports.substr(0, end);
    m_reports.erase(0, end + 1);
    return ParseNumber<int>(line.substr(line.rfind(' ') + 1));
}
