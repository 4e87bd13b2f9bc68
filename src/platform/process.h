#pragma once

// Other programs are started with an argument list, never through a shell.

#include "platform/clock.h"
#include "platform/descriptor.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Starts a program that lives on by itself, and gives its process id. The environment is added to the caller's.
std::optional<int> StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                                const std::filesystem::path& folder = {},
                                const std::map<std::string, std::string>& environment = {});

// A program that its starter waits for, with a limit, and may end. Only the owner reaps the process, so its number
// cannot have passed to another program while it is ended.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> arguments;
        std::filesystem::path folder;                   // where it runs; the caller's own when empty
        std::map<std::string, std::string> environment; // added to the caller's
        int input = -1;                                 // a descriptor for its standard input; the caller's when -1
        int output = -1;                                // and for its standard output
    };

    // Nothing when it could not be started.
    static std::optional<ChildProcess> Start(const std::filesystem::path& program, const Options& options);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Ends a child that still runs.
    ~ChildProcess();

    enum class Outcome { Ended, TimedOut, Woken };
    // Until it ends, the limit passes, or the wake-up is raised.
    Outcome Wait(Clock::duration limit = kForever, const WakeUp* wakeUp = nullptr);
    bool HasEnded();
    // Asks it to end, and kills it when it has not after a moment. Returns once it is gone.
    void End();
    int Id() const { return m_pid; }
    // Once it has ended: its exit code, or -1 when a signal ended it.
    int ExitCode() const { return m_exitCode; }

private:
    ChildProcess(int pid, Descriptor pidfd) : m_pid(pid), m_pidfd(std::move(pidfd)), m_ended(false) {}
    void Reap(bool block);

    int m_pid = -1;
    Descriptor m_pidfd;
    bool m_ended = true;
    int m_exitCode = -1;
};

// A command as the settings hold it: the program and its arguments separated by blanks, with double quotes around one
// that has blanks itself. Empty for a blank line.
std::vector<std::string> SplitCommandLine(std::string_view line);

// Runs a program to its end, with `input` on its standard input, and gives its exit code. Nothing when it cannot be
// started, crashes, or is still running at the limit, when it is ended.
std::optional<int> RunProgramWithInput(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                       std::string_view input, std::chrono::milliseconds limit);

// For a desktop without a session bus, the D-Bus library would start one, by a fork of whichever of the program's
// threads asks first that runs the library's own code before the exec. A program of ours finds the desktop's bus, or
// none. Called first in main, before any thread starts.
void UseOnlyTheDesktopsSessionBus();

// What only the host can do. The settings key "Commands" names the program and arguments for each, separated by
// blanks, with double quotes around one that has blanks itself.
enum class HostCommand {
    PowerOff, // "PowerOff": systemctl poweroff
    Reboot,   // "Reboot": systemctl reboot
    SetClock, // "SetClock": timedatectl set-time, which is given the local time as "2026-12-31 23:59:59"
};
inline constexpr std::string_view kCommandsKey = "Commands";

// Waits for it; true when it reports success.
bool RunHostCommand(HostCommand command, const std::vector<std::string>& arguments = {});

// Names the calling thread for debuggers and top (15 characters count) and, where the system allows, ranks it.
enum class ThreadPriority { Lowest = 10, BelowNormal = 5, Normal = 0, AboveNormal = -5, TimeCritical = -15 };
void SetUpThread(std::string_view name, ThreadPriority priority = ThreadPriority::Normal);
// Whether the calling thread was ranked below normal, which the threads that it starts inherit.
bool RunsBelowNormalPriority();
