#include "bench/support/yardstick.h"

#include "platform/text.h"
#include "support/harness/tools.h"

#include <fmt/format.h>

#include <chrono>
#include <limits>

double BestSeconds(const std::function<void()>& work, int runs)
{
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double PythonSeconds(const std::string& script, const std::vector<std::string>& arguments)
{
    const ProgramRun run = RunPython(script, arguments);
    if (const auto seconds = ParseNumber<double>(run.output))
        return *seconds;
    throw std::runtime_error(script + " gave no time: " + run.output + run.errors);
}

void ReportRatio(benchmark::State& state, const std::string& yardstick, double ourSeconds, double yardstickSeconds)
{
    while (state.KeepRunning())
        state.SetIterationTime(ourSeconds);
    state.SetLabel(
        fmt::format("{:.2f} x {} ({:.3f} ms)", ourSeconds / yardstickSeconds, yardstick, yardstickSeconds * 1e3));
}
