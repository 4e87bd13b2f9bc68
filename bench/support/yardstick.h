#pragma once

// A benchmark states each figure as a ratio to a yardstick measured in the same run:
//
//     COMPARISON(Assembly)
//     {
//         const double ours = BestSeconds([&] { Assemble(...); });
//         const double copy = BestSeconds([&] { std::memcpy(...); });
//         ReportRatio(state, "memcpy", ours, copy);
//     }
//
// The support library brings main() and a HALVORN_HOME of its own; for a WIDGETS benchmark also the application, on
// the offscreen platform.

#include <benchmark/benchmark.h>
#include <sched.h>

#include <functional>
#include <string>
#include <vector>

// Append ->Arg(n) through COMPARISON_OF to run one comparison at several sizes, which state.range(0) gives.
#define COMPARISON_OF(name, sizes)                                                                                     \
    static void name(benchmark::State& state);                                                                         \
    BENCHMARK(name)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond) sizes;                              \
    static void name(benchmark::State& state)
#define COMPARISON(name) COMPARISON_OF(name, )

// The shortest of several runs, which is the one least disturbed.
double BestSeconds(const std::function<void()>& work, int runs = 5);
// The seconds that a Python script, named from the source folder, prints as its only output. It runs on one thread,
// held to the core that OneCore holds ours to, so that a one-core figure and its yardstick share the same core.
double PythonSeconds(const std::string& script, const std::vector<std::string>& arguments = {});

// The core on which a figure of one core and its yardstick run: the idlest of those that this process may run on,
// chosen once, when first asked for, from a quarter of a second of the kernel's counts. The first of the mask would be
// the one that every other pinned program takes first.
int BenchCore();

// Holds the calling thread to BenchCore(), and so every thread that it starts meanwhile: the code's own pools, which
// are sized by those cores, then run on one thread, as a single-threaded yardstick does.
class OneCore {
public:
    OneCore();
    ~OneCore();
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t m_mask; // the thread's own, given back at the end
};

// "ours on N cores", N being those that this thread may run on, at most `most`: the label of a figure on all of them.
std::string OursOnAllCores(int most = 1 << 16);

// What a figure and its yardstick measure.
enum class Quantity { Seconds, Megabytes, ShareOfCore };

// Once per comparison: prints our figure and its ratio to the yardstick's, below 1 is faster or smaller. The yardstick
// is the plain thing itself, never one padded with a margin, so that the ratio is the distance to it.
void ReportRatio(benchmark::State& state, const std::string& yardstick, double ours, double theirs,
                 Quantity quantity = Quantity::Seconds);

// Once per comparison, for a figure that no yardstick does the same work for: its time alone, and what it is.
void ReportSeconds(benchmark::State& state, const std::string& what, double seconds);

// Set-up that failed would leave nothing true to time: the benchmark stops and names what failed.
void Require(bool done, const char* what);

// Runs the benchmarks that the command line selects. Fails when any of them ended in an error, such as a record that
// never reached the disk, so that a lost figure never passes for a measured one.
int RunBenchmarks(int argc, char** argv);
