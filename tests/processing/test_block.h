#pragma once

#include "processing/processing_block.h"

#include <cmath>
#include <numbers>
#include <vector>

using Trace = std::vector<float>;

// Traces sampled at 1 ms, and a block that reads them and writes to a second set.
struct TestBlock : ProcessingBlock {
    explicit TestBlock(std::vector<Trace> traces) : in(std::move(traces)), out(in.size(), Trace(in[0].size(), -1))
    {
        for (std::size_t i = 0; i < in.size(); ++i) {
            m_inBuffers.push_back(in[i].data());
            m_outBuffers.push_back(out[i].data());
        }
        inputTraces = m_inBuffers;
        outputTraces = m_outBuffers;
        sampleCount = static_cast<int>(in[0].size());
        sampleIntervalNs = 1'000'000;
    }
    TestBlock(const TestBlock&) = delete;

    std::vector<Trace> in, out;

private:
    std::vector<float*> m_inBuffers, m_outBuffers;
};

// One second from 10 to 120 Hz, which starts at sample `delay` of `samples`.
inline Trace Sweep(int samples, double amplitude, int delay = 0)
{
    Trace trace(samples);
    for (int i = 0; i < 1000; ++i) {
        const double t = i / 1000.0;
        trace[delay + i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * (10 + 55 * t) * t));
    }
    return trace;
}

template <class Filter>
Filter OnChannels(const char* selection)
{
    Filter filter;
    filter.m_ChannelSelect.SetText(selection);
    return filter;
}
