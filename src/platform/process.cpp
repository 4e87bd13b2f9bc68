#include "platform/process.h"

#include "platform/settings.h"

#include <QProcess>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kHostCommandTimeoutMs = 60'000;

struct HostCommandSetting {
    const char* name;
    const char* standard;
};

constexpr HostCommandSetting kHostCommands[] = {
    {"PowerOff", "systemctl poweroff"},
    {"Reboot", "systemctl reboot"},
    {"SetClock", "timedatectl set-time"},
};

QStringList ToList(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return list;
}

} // namespace

std::optional<int> StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                const std::filesystem::path& folder)
{
    qint64 id = 0;
    if (!QProcess::startDetached(QString::fromStdString(program), ToList(arguments), QString::fromStdString(folder),
                                 &id))
        return std::nullopt;
    return static_cast<int>(id);
}

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> words;
    for (const QString& word : QProcess::splitCommand(QString::fromStdString(std::string(line))))
        words.push_back(word.toStdString());
    return words;
}

std::optional<int> RunProgramWithInput(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                       std::string_view input, std::chrono::milliseconds limit)
{
    QProcess process;
    process.start(QString::fromStdString(program), ToList(arguments));
    if (!process.waitForStarted(static_cast<int>(limit.count())))
        return std::nullopt;
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    if (!process.waitForFinished(static_cast<int>(limit.count()))) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process.exitCode();
}

bool RunHostCommand(HostCommand command, const std::vector<std::string>& arguments)
{
    const auto [name, standard] = kHostCommands[static_cast<int>(command)];
    std::vector<std::string> words = SplitCommandLine(TheSettings().GetText(kCommandsKey, name).value_or(standard));
    if (words.empty())
        return false;

    const std::string program = words.front();
    words.erase(words.begin());
    words.insert(words.end(), arguments.begin(), arguments.end());
    const auto exitCode = RunProgramWithInput(program, words, {}, std::chrono::milliseconds(kHostCommandTimeoutMs));
    return exitCode == 0;
}

void SetUpThread(std::string_view name, ThreadPriority priority)
{
    pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
    if (priority != ThreadPriority::Normal)
        setpriority(PRIO_PROCESS, gettid(), static_cast<int>(priority));
}
