#include "bench/support/yardstick.h"

#include "platform/cores.h"
#include "platform/text.h"
#include "support/harness/tools.h"

#include <fmt/format.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <thread>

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

namespace {

// Per core of the machine, the kernel's count of ticks spent busy: all but idle and waiting on the disk.
std::vector<long long> BusyTicks()
{
    std::vector<long long> busy;
    std::ifstream stat("/proc/stat");
    for (std::string line; std::getline(stat, line);) {
        if (!line.starts_with("cpu") || line.size() < 4 || line[3] == ' ')
            continue;
        std::istringstream fields(line.substr(3));
        std::size_t cpu = 0;
        long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
        fields >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
        if (busy.size() <= cpu)
            busy.resize(cpu + 1, 0);
        busy[cpu] = user + nice + system + irq + softirq + steal;
    }
    return busy;
}

int IdlestCore()
{
    cpu_set_t mask;
    Require(sched_getaffinity(0, sizeof mask, &mask) == 0, "the cores of this process");
    const std::vector<long long> before = BusyTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const std::vector<long long> after = BusyTicks();
    int idlest = -1;
    long long least = std::numeric_limits<long long>::max();
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &mask))
            continue;
        const auto at = static_cast<std::size_t>(cpu);
        const long long busy = at < before.size() && at < after.size() ? after[at] - before[at] : 0;
        if (busy < least) {
            least = busy;
            idlest = cpu;
        }
    }
    Require(idlest >= 0, "a core to run on");
    std::printf("figures of one core and their yardsticks run on core %d, the idlest of %d when chosen\n", idlest,
                CPU_COUNT(&mask));
    return idlest;
}

} // namespace

int BenchCore()
{
    static const int core = IdlestCore();
    return core;
}

OneCore::OneCore()
{
    Require(sched_getaffinity(0, sizeof m_mask, &m_mask) == 0, "the cores of this thread");
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(BenchCore(), &one);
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
    // The child takes the calling thread's core; the numeric libraries start no threads of their own.
    std::vector<std::string> command = {"/usr/bin/env",         "OPENBLAS_NUM_THREADS=1", "OMP_NUM_THREADS=1",
                                        "MKL_NUM_THREADS=1",    "/usr/bin/python3",       "-B",
                                        SourceFolder() / script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProgramRun run = [&] {
        const OneCore one;
        return RunProgram(command);
    }();
    if (const auto seconds = ParseNumber<double>(run.output))
        return *seconds;
    throw std::runtime_error(script + " gave no time: " + run.output + run.errors);
}

void ReportSeconds(benchmark::State& state, const std::string& what, double seconds)
{
    while (state.KeepRunning())
        state.SetIterationTime(seconds);
    state.SetLabel(what);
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
