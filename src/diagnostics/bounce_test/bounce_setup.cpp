#include "diagnostics/bounce_test/bounce_setup.h"

#include "diagnostics/geophone_select/real_time_test_select.h"
#include "model/config/init_info.h"
#include "model/params/params.h"

#include <fmt/printf.h>

#include <cmath>

namespace {

double CableValue(const CGeophoneAndCable& cable, const char* name, double fallback)
{
    double value = fallback, minimum = 0, maximum = 0;
    cable.GetValue(name, value, minimum, maximum);
    return value;
}

} // namespace

std::variant<BounceRecordPlan, std::string> PlanBounceRecord(const CParams& params, const CInitInfo& config)
{
    const CGeophoneAndCable& cable = params.m_CableParams;
    const double seconds = CableValue(cable, "bouncereclen", 1);
    const double intervalUs = CableValue(cable, "bouncesample", 250);
    // Any other interval would record at another rate than the fit reads by.
    const std::optional<int> index = FindSampleIntervalIndex(intervalUs);
    if (!index)
        return fmt::sprintf("TEST ABORTED: BOUNCE TEST SAMPLE INTERVAL %g us \nIS NOT ONE OF THE SEISMOGRAPHS' "
                            "SAMPLE INTERVALS",
                            intervalUs);
    const double asked = seconds / (intervalUs * 1e-6);
    const int samples = asked >= 1 && asked < 1e9 ? static_cast<int>(asked) : 0;
    if (samples < 1 || samples > config.m_nBaseLen)
        return fmt::sprintf("TEST ABORTED: BOUNCE TEST RECORD LENGTH %d \nEXCEEDS BASE LENGTH %d OF SAMPLES", samples,
                            config.m_nBaseLen);
    const double intervalNs = params.GetSampleIntervalNsForIndex(*index);
    BounceRecordPlan plan;
    plan.sampleRateIndex = *index;
    plan.sampleIntervalUs = intervalUs;
    plan.samples = static_cast<int>(std::lround(seconds * 1e9 / (intervalNs > 0 ? intervalNs : intervalUs * 1000)));
    plan.samples = std::min(plan.samples, config.m_nBaseLen);
    plan.delayMs = -static_cast<int>(std::abs(CableValue(cable, "bouncedelay", -200)));
    return plan;
}

void SetBounceTestValues(CParams& params, const BounceRecordPlan& plan)
{
    params.m_nSRateNdx = plan.sampleRateIndex;
    params.m_nRecordLen = params.m_nAcqLen = plan.samples;
    params.m_bUseADC_HPFilter = false;
    params.m_nClateMode = StackMode::StackOnly;
    params.m_nDelay = plan.delayMs;
    params.m_bSendEveryShots = false;
    params.m_iUnstackDelay = 0;
    params.m_bStackPolarityPositive = true;
    params.m_bAutoUnstack = false;
    params.m_nStackLim = 1;
    params.m_bAutoSave = false;
}
