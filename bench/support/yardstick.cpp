#include "bench/support/yardstick.h"

#include "platform/cores.h"
#include "platform/text.h"
#include "support/harness/tools.h"

#include <fmt/format.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <stdexcept>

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

OneCore::OneCore()
{
    Require(sched_getaffinity(0, sizeof m_mask, &m_mask) == 0, "the cores of this thread");
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&one) == 0; ++cpu)
        if (CPU_ISSET(cpu, &m_mask))
            CPU_SET(cpu, &one);
    Require(sched_setaffinity(0, sizeof one, &one) == 0, "a thread held to one core");
}

OneCore::~OneCore()
{
    sched_setaffinity(0, sizeof m_mask, &m_mask);
}

std::string OursOnAllCores(int most)
{
    const int cores = std::min(UsableCores(), most);
    return cores == 1 ? "ours on 1 core" : fmt::format("ours on {} cores", cores);
}

double PythonSeconds(const std::string& script, const std::vector<std::string>& arguments)
{
    const ProgramRun run = RunPython(script, arguments);
    if (const auto seconds = ParseNumber<double>(run.output))
        return *seconds;
    throw std::runtime_error(script + " gave no time: " + run.output + run.errors);
}

void ReportRatio(benchmark::State& state, const std::string& yardstick, double ours, double theirs, Quantity quantity)
{
    // The time column holds seconds alone; other figures are stated in the label.
    while (state.KeepRunning())
        state.SetIterationTime(quantity == Quantity::Seconds ? ours : 0);
    std::string amounts;
    switch (quantity) {
    case Quantity::Seconds: amounts = fmt::format("{:.3f} ms", theirs * 1e3); break;
    case Quantity::Megabytes: amounts = fmt::format("{:.0f} MB against {:.0f} MB", ours, theirs); break;
    case Quantity::ShareOfCore: amounts = fmt::format("{:.2f} %", ours * 100); break;
    }
    state.SetLabel(fmt::format("{:.3g} x {} ({})", ours / theirs, yardstick, amounts));
}

namespace {

// The console's table, which also counts the benchmarks that ended in an error.
class CountingReporter : public benchmark::ConsoleReporter {
public:
    CountingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports)
            m_failed += run.error_occurred ? 1 : 0;
        ConsoleReporter::ReportRuns(reports);
    }

    int Failed() const { return m_failed; }

private:
    int m_failed = 0;
};

} // namespace

int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Failed() == 0)
        return 0;
    std::fprintf(stderr, "%s: %d benchmarks ended in an error\n", argv[0], reporter.Failed());
    return 1;
}

void Require(bool done, const char* what)
{
    if (!done)
        throw std::runtime_error(std::string("set-up failed: ") + what);
}
