#include "diagnostics/geophone/phone_outliers.h"

#include "numeric/l1_fit.h"
#include "numeric/statistics.h"

#include <algorithm>
#include <cmath>

namespace {

std::optional<double> ValueOf(const ChannelFit& fit, PhoneMeasure measure)
{
    if (measure == PhoneMeasure::Resistance && fit.Valid())
        return fit.totalRes;
    if (fit.outcome != BounceOutcome::Geophone)
        return std::nullopt;
    switch (measure) {
    case PhoneMeasure::Reliability: return fit.fit;
    case PhoneMeasure::Frequency: return fit.frequency;
    case PhoneMeasure::Damping: return fit.damping;
    default: return std::nullopt;
    }
}

bool NonInterpretable(BounceOutcome outcome)
{
    return outcome == BounceOutcome::NoOnset || outcome == BounceOutcome::NotEstimated ||
           outcome == BounceOutcome::NoSpec;
}

} // namespace

bool ChannelOutliers::Marks(int trace) const
{
    return std::ranges::binary_search(traces, trace);
}

ChannelOutliers FindChannelOutliers(std::span<const ChannelFit> fits, PhoneMeasure measure, float cutoff)
{
    ChannelOutliers found;
    std::vector<float> values, x;
    std::vector<int> traces;
    for (std::size_t i = 0; i < fits.size(); ++i) {
        found.nonInterpretable += NonInterpretable(fits[i].outcome);
        // An open line's resistance may be beyond any number, and would leave the others without a line to follow.
        if (const auto value = ValueOf(fits[i], measure); value && std::isfinite(*value)) {
            values.push_back(static_cast<float>(*value));
            x.push_back(fits[i].position);
            traces.push_back(static_cast<int>(i));
        }
    }
    found.valueRows = static_cast<int>(values.size());
    if (values.empty())
        return found;

    // Positions among the values taken, turned back into the traces they came from.
    std::vector<int> outliers;
    if (measure == PhoneMeasure::Resistance) {
        const RobustLine fit = RobustLineFit(x, values, cutoff);
        found.line = fit.line;
        found.median = fit.medianY;
        found.deviation = fit.mad;
        outliers = fit.outliers;
    } else {
        const OutlierTest test = MedianOutliers(values, cutoff);
        found.median = test.median.value;
        found.medianTrace = traces[test.median.index];
        found.deviation = test.mad;
        outliers = test.outliers;
    }
    for (const int at : outliers)
        found.traces.push_back(traces[at]);
    std::ranges::sort(found.traces);
    return found;
}
