#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

std::filesystem::path SourceFolder();
// Holds bin/ and standin/.
std::filesystem::path BuildFolder();

struct ProgramRun {
    int exitCode; // -1 when it did not start or did not end by itself
    std::string output;
    std::string errors;
};

// Runs a program to its end.
ProgramRun RunProgram(const std::vector<std::string>& command, const std::filesystem::path& folder = {},
                      const std::string& input = {});
// Runs a script, named from the source folder, under the Python that has NumPy, SciPy, segyio and scikit-fmm.
ProgramRun RunPython(const std::filesystem::path& script, std::vector<std::string> arguments = {});

// How long a test waits for what must come. A wait ends as soon as it comes, so the limit only bounds a failing run;
// it leaves room for the sanitizers and for a machine that other work shares.
inline constexpr std::chrono::seconds kWaitLimit{120};

// Waits in real time for a condition, running the calling thread's Qt events meanwhile. False when it never held.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWaitLimit);
