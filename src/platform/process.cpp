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

bool RunHostCommand(HostCommand command, const std::vector<std::string>& arguments)
{
    const auto [name, standard] = kHostCommands[static_cast<int>(command)];
    const std::string line = TheSettings().GetText(kCommandsKey, name).value_or(standard);
    QStringList words = QProcess::splitCommand(QString::fromStdString(line));
    if (words.isEmpty())
        return false;

    QProcess process;
    const QString program = words.takeFirst();
    process.start(program, words + ToList(arguments));
    return process.waitForFinished(kHostCommandTimeoutMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void SetUpThread(std::string_view name, ThreadPriority priority)
{
    pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
    if (priority != ThreadPriority::Normal)
        setpriority(PRIO_PROCESS, gettid(), static_cast<int>(priority));
}
