#include "support/desktop/desktop.h"

#include "platform/text.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <QProcess>
#include <csignal>
#include <fstream>
#include <sstream>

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

KeptProcess::KeptProcess(const std::vector<std::string>& command, const Environment& environment)
    : m_keeper(std::make_unique<QProcess>())
{
    static int started = 0;
    m_log = TestHome() / (std::filesystem::path(command.at(0)).filename().string() + '-' + std::to_string(++started));

    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        variables.insert(name.c_str(), value.c_str());
    QStringList arguments{m_log.c_str()};
    for (const std::string& word : command)
        arguments.append(word.c_str());
    m_keeper->setProcessEnvironment(variables);
    m_keeper->start(BuiltProgram("process_keeper").c_str(), arguments);

    const std::optional<int> id = ReadReport(kPatienceMs);
    if (!id)
        throw std::runtime_error("Unable to start " + command.front());
    m_id = *id;
}

KeptProcess::~KeptProcess()
{
    m_keeper->closeWriteChannel();
    m_keeper->waitForFinished(kPatienceMs);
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
    if (!m_keeper->canReadLine() && !m_keeper->waitForReadyRead(waitMs))
        return std::nullopt;
    return ParseNumber<int>(m_keeper->readLine().split(' ').last().toStdString());
}
