#pragma once

// The bounce fit of a whole record: for each geophone channel, where the release shows, whether the bounce clipped,
// and what the fit of its answer says of the line and the geophone. The analysis reports from these results, and the
// geophone test plots them.

#include "diagnostics/geophone/geophone_params.h"

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct LimitPair {
    double low = 0;
    double high = 0;

    double Reference() const { return (low + high) / 2; }
    double HalfWidth() const { return (high - low) / 2; }
};

enum class MarkMode { Limits = 0, Outliers = 1, Range = 2 };

// The values of an ANALYSIS BOUNCEFIT line.
struct BounceFitLine {
    double nominalFrequency = 0; // Hz, for the starting values
    MarkMode markMode = MarkMode::Limits;
    double openThreshold = 10000; // ohm
    double fitStartMs = 7.5;      // after the onset
    double clipMinMs = 2.5;       // the shortest plateau that is clipping
    LimitPair resistance, frequency, damping, sensitivity;
    double massGrams = 0;
    bool onePass = false;
};

// Nothing when the line has fewer than the keyword and its 17 values. A word that is no number reads as 0.
std::optional<BounceFitLine> ParseBounceFitLine(std::string_view line);

// One trace of the bounce record.
struct BounceInput {
    std::span<const float> samples;
    int channel = 0;    // from 1; 0 when the record's channel table has none
    float scale = 1;    // to millivolts
    float position = 0; // of the receiver along the spread
    bool active = false;
    bool selected = true; // among the geophones that the test drove
};

enum class BounceOutcome {
    Skipped,      // no channel, or not active: no row
    NotSelected,  // not among the geophones tested
    NoOnset,      // no release to be seen, or too late in the record: no row
    NotEstimated, // the fit found nothing
    NoSpec,       // a fit without a swing
    Geophone,
    Open, // also every clipped channel
};

struct ChannelFit {
    BounceOutcome outcome = BounceOutcome::Skipped;
    int channel = 0; // of the trace, so that the results outlive their record
    float position = 0;
    bool clipped = false;
    double totalRes = 0;  // ohm
    double fit = 0;       // reliability in percent; for an open line the largest residual, mV
    double frequency = 0; // Hz
    double damping = 0;
    double sensitivity = 0; // V/(cm/s)
    double openRate1 = 0, openRate2 = 0;

    // The fit gave something to report.
    bool Valid() const { return outcome == BounceOutcome::Geophone || outcome == BounceOutcome::Open; }
    bool operator==(const ChannelFit&) const = default;
};

struct BounceSettings {
    BounceFitLine line;
    double sampleIntervalUs = 0;
    double driveMillivolts = 0;
    bool internal = true; // the internal test system drives both legs
    // Told each channel's share of the record in percent before it is fitted; false stops the fit.
    std::function<bool(int percent)> proceed;
    // Told the pass and channel about to be fitted.
    std::function<void(int pass, int channel)> status;
    // Threads that fit channels at once; 0 for one fewer than UsableCores(), at most 16. Both callbacks are called on
    // the calling thread, channel by channel in the record's order, and the results are the same for any number.
    int workers = 0;
};

struct BounceFitResult {
    enum class Ending {
        Done,
        BadInterval, // no sample interval to fit by
        Stopped,
        NoGeophones, // nothing was fitted as a geophone, so nothing can be judged
    };
    Ending ending = Ending::Done;
    std::vector<ChannelFit> channels;            // by trace
    std::optional<std::array<float, 5>> medians; // A, B, alpha, beta, omega over the geophones
    int activeChannels = 0;
    // Open lines, and channels that showed no release or could not be fitted: each is a failed channel.
    int failedChannels = 0;
};

// The record's traces go through two passes, the first to find the median geophone to start each fit from, or one,
// as the line says.
BounceFitResult FitBounceRecord(std::span<const BounceInput> traces, int samples, const BounceSettings& settings);

// The medians of each of the five parameters over the rows, leaving out what is not a number.
std::optional<std::array<float, 5>> MedianFitParameters(std::span<const std::array<float, 5>> rows);
