// The moveout correction, four or eight samples at a time through Highway's vectors, compiled for each instruction set
// and chosen when the program starts. The square roots and divisions of each sample's time are most of the work.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "numeric/moveout.cpp"
#include <hwy/foreach_target.h> // includes this file once for each instruction set

#include <hwy/highway.h>

#ifndef NUMERIC_MOVEOUT_SHARED
#define NUMERIC_MOVEOUT_SHARED

#include "numeric/moveout.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace numeric_moveout {

// Where each sample of a block comes from, and by what it is weighed: a source below 0 gives zero.
struct Sources {
    static constexpr std::size_t kBlock = 256;

    alignas(64) std::array<double, kBlock> source;
    alignas(64) std::array<double, kBlock> endTaper;
    alignas(64) std::array<double, kBlock> muteTaper;
    bool weighed = false; // some sample of the block lies in a taper
};

constexpr double kMuteEverything = 1e7;

} // namespace numeric_moveout

#endif // NUMERIC_MOVEOUT_SHARED

HWY_BEFORE_NAMESPACE();
namespace numeric_moveout {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <class D>
[[gnu::always_inline]] inline void SourcesAt(D d, std::size_t sample, const float* velocities, const MoveoutTrace& t,
                                             double inputSamples, Sources& out, std::size_t at)
{
    using V = hn::Vec<D>;
    const hn::Rebind<float, D> df;
    const V one = hn::Set(d, 1.0), zero = hn::Zero(d);
    const V velocity = hn::PromoteTo(d, hn::LoadU(df, velocities + sample));
    const V zeroOffsetTime = hn::Mul(hn::Iota(d, static_cast<double>(sample)), hn::Set(d, t.interval));
    const V squaredVelocity = hn::Mul(velocity, velocity);
    const V pathSquared =
        hn::Add(hn::Mul(hn::Mul(squaredVelocity, zeroOffsetTime), zeroOffsetTime), hn::Set(d, t.offsetSquared));
    const auto moving = hn::And(hn::Gt(velocity, zero), hn::Ge(pathSquared, zero));
    const V time = hn::Div(hn::Sqrt(pathSquared), velocity);

    V mute = hn::Set(d, t.topMute);
    if (t.stretchMutePercent > 0) {
        const double stretch = t.stretchMutePercent / 100.0;
        const V squared = hn::Mul(squaredVelocity, hn::Set(d, 1 - stretch * stretch));
        const V limit = hn::IfThenElse(hn::Gt(squared, zero), hn::Div(hn::Set(d, t.signedOffset), hn::Sqrt(squared)),
                                       hn::Set(d, kMuteEverything));
        mute = hn::IfThenElse(hn::Lt(mute, limit), limit, mute);
    } else {
        mute = hn::IfThenElse(hn::Lt(mute, zero), zero, mute);
    }

    const V taper = hn::Set(d, t.taper), samples = hn::Set(d, inputSamples);
    const V source =
        hn::Trunc(hn::Add(hn::Div(hn::Sub(time, hn::Set(d, t.delay)), hn::Set(d, t.interval)), hn::Set(d, 0.5)));
    const auto kept = hn::And(hn::And(moving, hn::Not(hn::Le(time, hn::Sub(mute, taper)))),
                              hn::And(hn::Ge(source, one), hn::Lt(source, samples)));
    // The tapers' divisions only where a sample of the vector lies in one: most lie in neither.
    const V taperSamples = hn::Set(d, t.taperSamples);
    const auto inEndTaper = hn::Gt(source, hn::Sub(samples, taperSamples));
    const auto inMuteTaper = hn::Lt(time, mute);
    out.weighed = out.weighed || !hn::AllFalse(d, inEndTaper) || !hn::AllFalse(d, inMuteTaper);
    hn::StoreU(hn::IfThenElse(kept, source, hn::Set(d, -1.0)), d, out.source.data() + at);
    hn::StoreU(hn::AllFalse(d, inEndTaper)
                   ? one
                   : hn::IfThenElse(inEndTaper, hn::Div(hn::Sub(samples, source), taperSamples), one),
               d, out.endTaper.data() + at);
    hn::StoreU(hn::AllFalse(d, inMuteTaper)
                   ? one
                   : hn::IfThenElse(inMuteTaper, hn::Div(hn::Add(hn::Sub(time, mute), taper), taper), one),
               d, out.muteTaper.data() + at);
}

// Works out the sources of each block of samples and hands them to `take` (the block's first sample, its sources).
template <class Take>
[[gnu::always_inline]] inline void ForEachBlock(std::size_t inputSamples, const float* velocities,
                                                const MoveoutTrace& t, std::size_t count, Take take)
{
    const hn::ScalableTag<double> d;
    const hn::CappedTag<double, 1> single;
    const std::size_t lanes = hn::Lanes(d);
    Sources sources;
    for (std::size_t first = 0; first < count; first += Sources::kBlock) {
        const std::size_t block = std::min(Sources::kBlock, count - first);
        sources.weighed = false;
        std::size_t i = 0;
        for (; i + lanes <= block; i += lanes)
            SourcesAt(d, first + i, velocities, t, static_cast<double>(inputSamples), sources, i);
        for (; i < block; ++i)
            SourcesAt(single, first + i, velocities, t, static_cast<double>(inputSamples), sources, i);
        take(first, block, sources);
    }
}

void MoveOutTrace(const float* input, std::size_t inputSamples, const float* velocities, const MoveoutTrace& t,
                  float* output, std::size_t count)
{
    ForEachBlock(inputSamples, velocities, t, count, [&](std::size_t first, std::size_t block, const Sources& sources) {
        // Then the fetches, one at a time. Outside the tapers a sample is the input sample itself: its product with
        // two weights of one would be the same.
        if (!sources.weighed) {
            for (std::size_t i = 0; i < block; ++i) {
                const double source = sources.source[i];
                output[first + i] = source < 0 ? 0.0f : input[static_cast<std::size_t>(source)];
            }
            return;
        }
        for (std::size_t i = 0; i < block; ++i) {
            const double source = sources.source[i];
            output[first + i] = source < 0
                                    ? 0.0f
                                    : static_cast<float>(static_cast<double>(input[static_cast<std::size_t>(source)]) *
                                                         sources.endTaper[i] * sources.muteTaper[i]);
        }
    });
}

void PlanMoveOutTrace(std::size_t inputSamples, const float* velocities, const MoveoutTrace& t, std::size_t count,
                      MoveoutPlan& plan)
{
    plan.inputSamples = inputSamples;
    plan.sources.resize(count);
    plan.weighed.clear();
    ForEachBlock(inputSamples, velocities, t, count, [&](std::size_t first, std::size_t block, const Sources& sources) {
        for (std::size_t i = 0; i < block; ++i) {
            const double source = sources.source[i];
            plan.sources[first + i] = source < 0 ? -1 : static_cast<std::int32_t>(source);
            if (source >= 0 && (sources.endTaper[i] != 1 || sources.muteTaper[i] != 1))
                plan.weighed.push_back(
                    {static_cast<std::uint32_t>(first + i), sources.endTaper[i], sources.muteTaper[i]});
        }
    });
}

} // namespace HWY_NAMESPACE
} // namespace numeric_moveout
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace numeric_moveout {
HWY_EXPORT(MoveOutTrace);
HWY_EXPORT(PlanMoveOutTrace);
} // namespace numeric_moveout

void MoveOut(std::span<const float> input, std::span<const float> velocities, const MoveoutTrace& trace,
             std::span<float> output)
{
    const std::size_t count = std::min(output.size(), velocities.size());
    HWY_DYNAMIC_DISPATCH(numeric_moveout::MoveOutTrace)
    (input.data(), input.size(), velocities.data(), trace, output.data(), count);
    std::fill(output.begin() + static_cast<std::ptrdiff_t>(count), output.end(), 0.0f);
}

void PlanMoveOut(std::size_t inputSamples, std::span<const float> velocities, const MoveoutTrace& trace,
                 std::size_t outputSamples, MoveoutPlan& plan)
{
    const std::size_t count = std::min(outputSamples, velocities.size());
    HWY_DYNAMIC_DISPATCH(numeric_moveout::PlanMoveOutTrace)(inputSamples, velocities.data(), trace, count, plan);
    plan.sources.resize(outputSamples, -1);
}

void ApplyMoveOut(const MoveoutPlan& plan, std::span<const float> input, std::span<float> output)
{
    const std::size_t count = input.size() >= plan.inputSamples ? std::min(output.size(), plan.sources.size()) : 0;
    // A sample outside the tapers is the input sample itself: its product with two weights of one is exact.
    for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t source = plan.sources[k];
        output[k] = source < 0 ? 0.0f : input[static_cast<std::size_t>(source)];
    }
    for (const MoveoutPlan::Weighed& w : plan.weighed)
        if (w.sample < count)
            output[w.sample] =
                static_cast<float>(static_cast<double>(input[static_cast<std::size_t>(plan.sources[w.sample])]) *
                                   w.endTaper * w.muteTaper);
    std::fill(output.begin() + static_cast<std::ptrdiff_t>(count), output.end(), 0.0f);
}

void AddMoveOut(const MoveoutPlan& plan, std::span<const float> input, std::span<float> sums)
{
    const std::size_t count = input.size() >= plan.inputSamples ? std::min(sums.size(), plan.sources.size()) : 0;
    const auto addTaken = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const std::int32_t source = plan.sources[k];
            sums[k] += source < 0 ? 0.0f : input[static_cast<std::size_t>(source)];
        }
    };
    // The samples in a taper come in order, and the taken samples lie between them.
    std::size_t next = 0;
    for (const MoveoutPlan::Weighed& w : plan.weighed) {
        if (w.sample >= count)
            break;
        addTaken(next, w.sample);
        sums[w.sample] += static_cast<float>(
            static_cast<double>(input[static_cast<std::size_t>(plan.sources[w.sample])]) * w.endTaper * w.muteTaper);
        next = w.sample + 1;
    }
    addTaken(next, count);
    // A zero added to a negative zero makes it positive.
    for (std::size_t k = count; k < sums.size(); ++k)
        sums[k] += 0.0f;
}

#endif // HWY_ONCE
