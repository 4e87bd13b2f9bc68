// At 24, 240 and 1056 channels of 16,384 samples: the assembly of a shot from the boards' parts into a record of that
// length, against a memcpy of the boards' blocks into a record on one thread, timed in turns with it (the assembly
// copies on as many cores as the record repays; "OneCore" is the same work held to one core, as the memcpy runs); and
// the transfer of a shot from simulated boards over virtual cards, against the time that a 1 Gb/s wire takes for its
// bytes (below 0.5 is more than twice the wire), beside a bare libpcap loop that sends full frames and waits for each
// one's acknowledgement.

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
#include <functional>
#include <limits>
#include <memory>
#include <random>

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

COMPARISON_OF(Transfer, ->Arg(24)->Arg(240)->Arg(1056))
{
    const int channels = static_cast<int>(state.range(0));
    const SimulatedNetwork network(LayoutOf(channels) +
                                   " --small-memory --instant --signal encoded --no-noise-monitor");
    const ProgramRun run = RunProgram(network.Inside(
        {BuildFolder() / "bin/shot_transfer", BuildFolder() / "standin/firmware/Tarnix.exe", std::to_string(kRuns)}));
    std::istringstream out(run.output);
    std::string oursWord, yardstickWord;
    double ours = 0, yardstick = 0;
    std::size_t bytes = 0;
    if (run.exitCode != 0 || !(out >> oursWord >> ours >> bytes >> yardstickWord >> yardstick)) {
        state.SkipWithError((run.output + run.errors).c_str());
        return;
    }
    // The goal is a multiple of a gigabit wire's payload rate; the bare libpcap loop shows what the virtual cards
    // allow.
    constexpr double kWireBytesPerSecond = 125e6;
    std::printf("board to PC at %d channels: %.0f MB/s; a bare libpcap loop of frame and acknowledgement %.0f MB/s\n",
                channels, static_cast<double>(bytes) / ours / 1e6, static_cast<double>(bytes) / yardstick / 1e6);
    ReportRatio(state, "a 1 Gb/s wire", ours, static_cast<double>(bytes) / kWireBytesPerSecond);
}
