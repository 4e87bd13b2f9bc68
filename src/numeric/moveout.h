#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What the normal-moveout correction of one trace needs to know, in seconds unless named otherwise.
struct MoveoutTrace {
    double offsetSquared = 0; // the offset squared, negative for a trace nearer the source than counts as offset
    double signedOffset = 0;  // the offset, with the sign of offsetSquared
    double interval = 0;      // between samples, above 0
    double delay = 0;         // of the trace's first sample
    double taper = 0;         // from the mute to the full amplitude
    double taperSamples = 0;  // at the end of the input, from zero to the full amplitude
    double topMute = 0;
    int stretchMutePercent = 0; // a stretch above this much is muted; none when 0

    bool operator==(const MoveoutTrace&) const = default;
};

// Output sample k is the input at the recorded time of zero-offset time k * interval, hyperbolic with the velocity of
// sample k, to the nearest sample; zero where the velocity is not above 0, where the time falls outside the input or
// its first sample, or where it is muted. Samples beyond the velocities are zero. Every step is the plain one in
// double, in the same order, so the result does not depend on the instruction set.
void MoveOut(std::span<const float> input, std::span<const float> velocities, const MoveoutTrace& trace,
             std::span<float> output);

// Where each output sample of a moveout comes from, worked out once for a trace whose geometry, velocities and length
// stay from shot to shot, as a brute stack's do.
struct MoveoutPlan {
    struct Weighed {
        std::uint32_t sample;
        double endTaper, muteTaper;
    };
    std::size_t inputSamples = 0;
    std::vector<std::int32_t> sources; // an input sample for each output sample, or below 0 for zero
    std::vector<Weighed> weighed;      // the samples in a taper
};

// The plan of MoveOut for an input of `inputSamples` samples into `outputSamples`.
void PlanMoveOut(std::size_t inputSamples, std::span<const float> velocities, const MoveoutTrace& trace,
                 std::size_t outputSamples, MoveoutPlan& plan);
// The same samples as MoveOut, to the last bit, for an input of the planned length; zero for a shorter input.
void ApplyMoveOut(const MoveoutPlan& plan, std::span<const float> input, std::span<float> output);
// Adds to `sums` the samples that ApplyMoveOut would give for an output of their length, each sum the same to the
// last bit, in one pass and with no trace of the moved samples in between.
void AddMoveOut(const MoveoutPlan& plan, std::span<const float> input, std::span<float> sums);
