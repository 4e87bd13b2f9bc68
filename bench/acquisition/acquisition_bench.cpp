// At 24, 240 and 1056 channels of 16,384 samples: the assembly of a shot from the boards' parts into a record of that
// length, against a memcpy of the boards' blocks into a record on one thread, timed in turns with it (the assembly
// copies on as many cores as the record repays; "OneCore" is the same work held to one core, as the memcpy runs); and
// the transfer of a shot from simulated boards over virtual cards, a card per line, against the time that one 1 Gb/s
// wire takes for the frames and acknowledgements that the shot put on the cables (below 0.5 is more than twice the
// wire), and against a bare libpcap loop of the same frames over as many virtual cards, which shows what the cards and
// the kernel allow; at 1056 channels also on cables that lose one frame in a hundred.

#include "bench/support/yardstick.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/seis_data.h"
#include "network/acquisition/assembly/shot_assembly.h"
#include "network/acquisition/shot_port/shot_state.h"
#include "network/acquisition/shot_port/transfer_store.h"
#include "platform/text.h"
#include "processing/for_each_trace.h"
#include "support/boards/simulated_network.h"
#include "support/harness/tools.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

namespace {

constexpr int kSamples = 16384;
constexpr int kBoardChannels = 8;
constexpr int kRuns = 5;

// Every board's part of one shot, as the shot data port leaves it.
class Shot {
public:
    explicit Shot(int channels) : m_units(channels / kBoardChannels)
    {
        Require(store.SetUp(std::vector<int>(m_units, kBoardChannels), kSamples), "set-up refused");
        std::minstd_rand random;
        std::uniform_real_distribution<float> counts(-1e6f, 1e6f);
        std::vector<float> samples(kBoardChannels * kSamples);
        for (int unit = 0; unit < m_units; ++unit) {
            std::ranges::generate(samples, [&] { return counts(random); });
            Require(store.WriteData(unit, 0, ByteWriter().WriteArray(std::span<const float>(samples)).Data()),
                    "samples refused");
        }
        Require(record.Create(kSamples, channels), "the record");
        // A survey that records what the boards send: no trace is cut.
        liveParams.Change([](CParams& params) { params.m_nAcqLen = params.m_nRecordLen = kSamples; });
    }

    // The boards' headers and lists, handed over as the shot worker does.
    void HandOver(int fileNumber)
    {
        for (int unit = 0; unit < m_units; ++unit) {
            ByteWriter header;
            header.U32(kBoardChannels).I32(1).I32(kSamples).I32(kSamples).I32(0).F32(4000).I32(0).F32(0);
            header.Seek(kUnitHeaderFixedBytes);
            for (int k = 0; k < kBoardChannels; ++k)
                header.I32(1).I32(unit * kBoardChannels + k).I32(0).F32(1e-3f);
            ByteWriter lists;
            lists.Fill(4 * (2 * kBoardChannels + 1));
            Require(store.WriteHeader(unit, 0, header.Data()), "header refused");
            Require(store.WriteLists(unit, 0, lists.Data()), "lists refused");
            Require(store.HandOver(unit, fileNumber), "hand-over refused");
        }
    }

    bool Assemble(int fileNumber)
    {
        const ParamsSnapshot params = liveParams.Snapshot();
        const AssemblyInput input{fileNumber, m_units, 0, store, state, *params, config, liveParams};
        return AssembleShotFromUnitFiles(record, input);
    }

    TransferStore store;
    ShotState state;
    LiveParams liveParams;
    CInitInfo config;
    CSeisData record;

private:
    int m_units;
};

} // namespace

namespace {

// The boards' blocks copied into a record of their size, on one thread: the least that an assembly of the shot does.
// The record is taken from calloc, as the assembly's is, so that each meets untouched pages at its first run.
class BlockCopy {
public:
    explicit BlockCopy(const Shot& shot, int channels)
        : m_record(static_cast<float*>(std::calloc(std::size_t{kSamples} * channels, sizeof(float))))
    {
        Require(m_record != nullptr, "the copy's record");
        // A board's block never moves, so its samples can be taken once.
        for (int unit = 0; unit < shot.store.Units(); ++unit)
            m_blocks.push_back(shot.store.ReadDataBlock(unit).Samples());
    }

    void Run()
    {
        float* to = m_record.get();
        for (const std::span<const float> block : m_blocks) {
            std::memcpy(to, block.data(), block.size_bytes());
            to += block.size();
        }
        benchmark::DoNotOptimize(m_record.get());
    }

private:
    struct Free {
        void operator()(float* samples) const { std::free(samples); }
    };
    std::unique_ptr<float[], Free> m_record;
    std::vector<std::span<const float>> m_blocks;
};

struct Figures {
    double ours = std::numeric_limits<double>::infinity();
    double copy = std::numeric_limits<double>::infinity();
};

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of the runs of assembling a shot and of the copy of its samples. They take turns, one run of each and each
// first in every other pair, so that both meet the machine in the same state: the caches that the set-up and other
// work on the machine left, which take some runs to fill with the shot's samples. The record must come out whole, at
// the boards' length.
Figures AssemblyAndCopySeconds(benchmark::State& state, int channels)
{
    Shot shot(channels);
    BlockCopy copy(shot, channels);
    Figures best;
    for (int run = 1; run <= kRuns; ++run) {
        shot.HandOver(run);
        const auto assemble = [&] {
            bool assembled = false;
            best.ours = std::min(best.ours, Seconds([&] { assembled = shot.Assemble(run); }));
            if (!assembled || shot.record.m_nSamples != kSamples || shot.record.m_nChannels != channels)
                state.SkipWithError("the shot was not assembled whole");
        };
        const auto yardstick = [&] { best.copy = std::min(best.copy, Seconds([&] { copy.Run(); })); };
        if (run % 2 == 1) {
            assemble();
            yardstick();
        } else {
            yardstick();
            assemble();
        }
    }
    return best;
}

constexpr const char* kYardstick = "memcpy of the boards' blocks into a record on one thread";

} // namespace

COMPARISON_OF(Assembly, ->Arg(24)->Arg(240)->Arg(1056))
{
    const int channels = static_cast<int>(state.range(0));
    const Figures figures = AssemblyAndCopySeconds(state, channels);
    // A record too small to repay more threads is copied on fewer, down to one at 24 channels.
    ReportRatio(state, std::string(kYardstick) + "; " + OursOnAllCores(TraceThreads(channels, kSamples)), figures.ours,
                figures.copy);
}

COMPARISON_OF(AssemblyOneCore, ->Arg(24)->Arg(240)->Arg(1056))
{
    const int channels = static_cast<int>(state.range(0));
    const Figures figures = [&] {
        const OneCore one;
        return AssemblyAndCopySeconds(state, channels);
    }();
    ReportRatio(state, std::string(kYardstick) + "; ours on one core", figures.ours, figures.copy);
}

namespace {

// The boards of a system of so many channels.
std::string LayoutOf(int channels)
{
    switch (channels) {
    case 24: return "--line 3";
    case 240: return "--lines 2 --boards 15";
    default: return "--largest";
    }
}

} // namespace

namespace {

struct TransferFigures {
    double ours = 0;                                   // seconds from the first header to the record
    std::size_t samples = 0;                           // the record's bytes
    std::size_t inward = 0;                            // on the wire, the boards' frames
    std::size_t outward = 0;                           // on the wire, the controller's acknowledgements and commands
    std::size_t busiestInward = 0, busiestOutward = 0; // the same on the line that carried the most
    double loop = 0;                                   // seconds of the bare libpcap loop of the same frames
    int loopTimeOuts = 0;                              // rounds in which the loop heard nothing and sent again
    int lines = 0;
};

// One run of the transfer and its loop per layout and loss, shared by the comparisons that judge it.
const TransferFigures* MeasureTransfer(benchmark::State& state, int channels, double loss)
{
    static std::map<std::pair<int, double>, std::optional<TransferFigures>> measured;
    std::optional<TransferFigures>& figures = measured[{channels, loss}];
    static std::map<std::pair<int, double>, std::string> failures;
    if (!figures && !failures.contains({channels, loss})) {
        std::string options = LayoutOf(channels) + " --small-memory --instant --signal encoded --no-noise-monitor";
        if (loss > 0)
            options += fmt::format(" --loss {}", loss);
        const SimulatedNetwork network(options);
        std::vector<std::string> command{BuildFolder() / "bin/shot_transfer",
                                         BuildFolder() / "standin/firmware/Tarnix.exe", std::to_string(kRuns)};
        if (loss > 0)
            command.push_back(fmt::format("{}", loss));
        const ProgramRun run = RunProgram(network.Inside(command));
        std::istringstream out(run.output);
        std::string oursWord, wireWord, loopWord;
        TransferFigures read;
        if (run.exitCode == 0 && out >> oursWord >> read.ours >> read.samples >> wireWord >> read.inward >>
                                     read.outward >> read.lines >> read.busiestInward >> read.busiestOutward >>
                                     loopWord >> read.loop >> read.loopTimeOuts) {
            figures = read;
        } else {
            failures[{channels, loss}] = run.output + run.errors;
        }
    }
    if (!figures)
        state.SkipWithError(failures[{channels, loss}].c_str());
    return figures ? &*figures : nullptr;
}

// A gigabit wire carries 125 MB/s each way at once: the busier way bounds it.
constexpr double kWireBytesPerSecond = 125e6;

double OneWireSeconds(const TransferFigures& figures)
{
    return static_cast<double>(std::max(figures.inward, figures.outward)) / kWireBytesPerSecond;
}

// Each line has a card and a wire of its own, so the line that carries the most is the floor of the transfer.
double BusiestLineSeconds(const TransferFigures& figures)
{
    return static_cast<double>(std::max(figures.busiestInward, figures.busiestOutward)) / kWireBytesPerSecond;
}

std::string LoopLabel(const TransferFigures& figures, double loss)
{
    std::string label = fmt::format("a bare libpcap loop of the same frames over {} virtual card{}, a thread per "
                                    "line at each end, the boards' window of 32",
                                    figures.lines, figures.lines == 1 ? "" : "s");
    if (loss > 0)
        label += fmt::format(", losing {:g} % and sending again after the boards' 10 ms", loss * 100);
    return label;
}

} // namespace

// Against one gigabit wire for the frames that the shot put on the cables, with their check sums, preambles and gaps;
// the lines are as many cards, so that below 0.5 they carry more than two such wires.
COMPARISON_OF(Transfer, ->Arg(24)->Arg(240)->Arg(1056))
{
    const int channels = static_cast<int>(state.range(0));
    if (const TransferFigures* figures = MeasureTransfer(state, channels, 0)) {
        std::printf("board to PC at %d channels over %d lines: %.0f MB/s of samples; on the wire %.1f MB inward, "
                    "%.1f MB outward; the bare loop %.3f ms with %d rounds unanswered, ours %.2f x of it\n",
                    channels, figures->lines, static_cast<double>(figures->samples) / figures->ours / 1e6,
                    static_cast<double>(figures->inward) / 1e6, static_cast<double>(figures->outward) / 1e6,
                    figures->loop * 1e3, figures->loopTimeOuts, figures->ours / figures->loop);
        // Within a tenth of the loop, the virtual cards and the kernel are what hold the transfer back.
        const bool cardsBound = figures->ours <= 1.1 * figures->loop;
        ReportRatio(state,
                    fmt::format("one 1 Gb/s wire for the shot's frames and acknowledgements; ours and the simulated "
                                "boards a thread per line each, on the cores of the run; bound by {}",
                                cardsBound ? "the virtual cards (see TransferOverVirtualCards)"
                                           : "the controller and the simulated boards, not the cards"),
                    figures->ours, OneWireSeconds(*figures));
    }
}

// Against the gigabit wire of the line that carried the most of the shot: the lines run side by side on cards of their
// own, so no transfer ends before that line's frames have crossed its wire.
COMPARISON_OF(TransferAgainstBusiestLine, ->Arg(24)->Arg(240)->Arg(1056))
{
    const int channels = static_cast<int>(state.range(0));
    if (const TransferFigures* figures = MeasureTransfer(state, channels, 0)) {
        std::printf("board to PC at %d channels: the busiest of %d lines %.1f MB inward, %.1f MB outward\n", channels,
                    figures->lines, static_cast<double>(figures->busiestInward) / 1e6,
                    static_cast<double>(figures->busiestOutward) / 1e6);
        ReportRatio(state,
                    "the 1 Gb/s wire of the busiest line for its frames and acknowledgements, each line on a card "
                    "and a wire of its own",
                    figures->ours, BusiestLineSeconds(*figures));
    }
}

// Against what the virtual cards and the kernel allow for the same frames: where the wire's goal is out of reach
// because of them, this shows it.
COMPARISON_OF(TransferOverVirtualCards, ->Arg(24)->Arg(240)->Arg(1056))
{
    const int channels = static_cast<int>(state.range(0));
    if (const TransferFigures* figures = MeasureTransfer(state, channels, 0))
        ReportRatio(state, LoopLabel(*figures, 0), figures->ours, figures->loop);
}

// Cables that lose one frame in a hundred, either way: the boards send again after their wait, and so does the loop.
COMPARISON_OF(TransferOnLossyCables, ->Arg(1056))
{
    constexpr double kLoss = 0.01;
    const int channels = static_cast<int>(state.range(0));
    if (const TransferFigures* figures = MeasureTransfer(state, channels, kLoss)) {
        std::printf("board to PC at %d channels on cables losing 1 %%: %.0f MB/s of samples, %.2f x one 1 Gb/s wire\n",
                    channels, static_cast<double>(figures->samples) / figures->ours / 1e6,
                    figures->ours / OneWireSeconds(*figures));
        ReportRatio(state, LoopLabel(*figures, kLoss), figures->ours, figures->loop);
    }
}
