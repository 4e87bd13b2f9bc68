#pragma once

// A shot over 5 m of 500 m/s on 1800 m/s, recorded by 24 channels 2 m apart from 0 m at 0.25 ms: each trace a
// decaying 60 Hz wavelet from its break on, over noise of 300 counts.

#include "geometry/picking/pick_record.h"

#include <cmath>
#include <numbers>
#include <random>

// In seconds: the direct wave, then the head wave beyond the crossover.
inline double BreakTime(double offset)
{
    return std::min(offset / 500.0, 0.01921 + offset / 1800.0);
}

inline PickRecord SyntheticShot(float source, unsigned seed = 7)
{
    PickRecord record;
    record.samples = 1024;
    record.intervalNs = 250'000;
    record.sourceLocation = source;
    record.metric = true;
    record.state = DataState::Unsaved;
    record.fileNumber = 12;
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 300);
    for (int i = 0; i < 24; ++i) {
        PickRecord::Trace trace{.channel = i + 1, .flags = 1, .location = 2.0f * i};
        const double t0 = BreakTime(std::abs(trace.location - source));
        for (int k = 0; k < record.samples; ++k) {
            const double t = k * 0.25e-3 - t0;
            const double signal = t < 0 ? 0 : 300000 * std::sin(2 * std::numbers::pi * 60 * t) * std::exp(-t / 0.02);
            trace.samples.push_back(static_cast<float>(signal + noise(random)));
        }
        record.traces.push_back(std::move(trace));
    }
    return record;
}
