#pragma once

// Other programs are started with an argument list, never through a shell.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Starts a program that lives on by itself, and gives its process id.
std::optional<int> StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                                const std::filesystem::path& folder = {});

// A command as the settings hold it: the program and its arguments separated by blanks, with double quotes around one
// that has blanks itself. Empty for a blank line.
std::vector<std::string> SplitCommandLine(std::string_view line);

// Runs a program to its end, with `input` on its standard input, and gives its exit code. Nothing when it cannot be
// started, crashes, or is still running at the limit, when it is ended.
std::optional<int> RunProgramWithInput(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                       std::string_view input, std::chrono::milliseconds limit);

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
