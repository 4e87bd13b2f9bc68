#include "platform/process.h"

#include "platform/settings.h"

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
                                const std::filesystem::path& folder,
                                const std::map<std::string, std::string>& environment)
{
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments(ToList(arguments));
    process.setWorkingDirectory(QString::fromStdString(folder));
    if (!environment.empty()) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment)
            variables.insert(QString::fromStdString(name), QString::fromStdString(value));
        process.setProcessEnvironment(variables);
    }
    qint64 id = 0;
    if (!process.startDetached(&id))
        return std::nullopt;
    return static_cast<int>(id);
}

std::optional<ChildProcess> ChildProcess::Start(const std::filesystem::path& program, const Options& options)
{
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const std::string name(variable.substr(0, variable.find('=')));
        if (!options.environment.contains(name))
            variables.emplace_back(variable);
    }
    for (const auto& [name, value] : options.environment)
        variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.input >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.input, STDIN_FILENO);
    if (options.output >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.output, STDOUT_FILENO);
    // The child gets none of the controller's files, sockets or devices.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    pid_t pid = -1;
    // A name without a folder is looked for in the PATH, as a shell would.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return std::nullopt;
    Descriptor pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    // The C library reports a program that cannot be run as a failure of the spawn itself.
    return ChildProcess(pid, std::move(pidfd));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_pidfd(std::move(other.m_pidfd)),
      m_ended(std::exchange(other.m_ended, true)), m_exitCode(other.m_exitCode)
{}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        End();
        m_pid = std::exchange(other.m_pid, -1);
        m_pidfd = std::move(other.m_pidfd);
        m_ended = std::exchange(other.m_ended, true);
        m_exitCode = other.m_exitCode;
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    End();
}

void ChildProcess::Reap(bool block)
{
    if (m_ended || m_pid <= 0)
        return;
    int status = 0;
    pid_t reaped = 0;
    while ((reaped = waitpid(m_pid, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (reaped == m_pid || (reaped < 0 && errno == ECHILD)) {
        m_ended = true;
        m_exitCode = reaped == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

bool ChildProcess::HasEnded()
{
    Reap(false);
    return m_ended;
}

ChildProcess::Outcome ChildProcess::Wait(Clock::duration limit, const WakeUp* wakeUp)
{
    const WakeUp never;
    const WakeUp& wake = wakeUp ? *wakeUp : never;
    const Clock::time_point end = Clock::Now() + std::min(limit, kForever);
    while (!HasEnded()) {
        const Clock::duration left = end - Clock::Now();
        if (left <= 0ns)
            return Outcome::TimedOut;
        if (m_pidfd) {
            if (WaitUntilReadable(m_pidfd.Get(), wake, left) == WaitResult::Woken)
                return Outcome::Woken;
        } else if (wake.Get() >= 0 &&
                   WaitUntilReadable(wake.Get(), never, std::min<Clock::duration>(left, 20ms)) == WaitResult::Ready) {
            return Outcome::Woken;
        }
    }
    return Outcome::Ended;
}

void ChildProcess::End()
{
    if (HasEnded())
        return;
    kill(m_pid, SIGTERM);
    if (Wait(2s) != Outcome::Ended) {
        kill(m_pid, SIGKILL);
        Reap(true);
    }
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
    // A socket rather than a pipe: a program that ends before it has read all of it cannot end this one with SIGPIPE.
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return std::nullopt;
    Descriptor ours(ends[0]);
    std::optional<ChildProcess> child;
    {
        const Descriptor theirs(ends[1]);
        child = ChildProcess::Start(program, {.arguments = arguments, .input = theirs.Get()});
    }
    if (!child)
        return std::nullopt;

    const Clock::time_point end = Clock::Now() + limit;
    while (!input.empty()) {
        const ssize_t sent = send(ours.Get(), input.data(), input.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            input.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        const Clock::duration left = end - Clock::Now();
        if ((sent < 0 && errno != EAGAIN) || left <= 0ns)
            break; // it reads no more, or no longer in time
        pollfd writable{ours.Get(), POLLOUT, 0};
        poll(&writable, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(Clock::Real(left)).count()));
    }
    ours = Descriptor(); // the end of its input

    if (child->Wait(std::max<Clock::duration>(end - Clock::Now(), 0ns)) != ChildProcess::Outcome::Ended) {
        child->End();
        return std::nullopt;
    }
    if (child->ExitCode() < 0)
        return std::nullopt;
    return child->ExitCode();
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

void UseOnlyTheDesktopsSessionBus()
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ignored;
        if (std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored))
            return; // where the library looks first
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

void SetUpThread(std::string_view name, ThreadPriority priority)
{
    pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
    if (priority != ThreadPriority::Normal)
        setpriority(PRIO_PROCESS, gettid(), static_cast<int>(priority));
}

bool RunsBelowNormalPriority()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, gettid());
    return errno == 0 && nice > 0;
}
