#pragma once

// Bounce records and fits for the plot, the window and the statistics dialog.

#include "diagnostics/bounce_test/bounce_plot.h"
#include "diagnostics/bounce_test/bounce_stat_dlg.h"
#include "model/record/seis_data.h"
#include "sim/boards/physics/bounce.h"
#include "support/records/test_records.h"

#include <sstream>

// Limits: resistance 200-2000 ohm, frequency 13-15 Hz, damping 0.6-0.8, sensitivity 0.3-0.5, reliability from 80 %.
inline constexpr char kFitLine[] = "ANALYSIS BOUNCEFIT 14 BOTH 10 7.5 2.5 200 2000 13 15 0.6 0.8 0.3 0.5 80 100 9 0";

inline BouncePlotOptions TestOptions()
{
    BouncePlotOptions options;
    options.driveMillivolts = 5000;
    options.cableName = "Spread A";
    return options;
}

struct Phone {
    int channel;
    double fit, frequency, damping, resistance, sensitivity;
};

inline ChannelFit GeophoneFit(const Phone& p)
{
    return {.outcome = BounceOutcome::Geophone,
            .channel = p.channel,
            .position = static_cast<float>(p.channel) * 5,
            .totalRes = p.resistance,
            .fit = p.fit,
            .frequency = p.frequency,
            .damping = p.damping,
            .sensitivity = p.sensitivity};
}

inline ChannelFit OtherFit(int channel, BounceOutcome outcome, bool clipped = false, double resistance = 0)
{
    return {.outcome = outcome, .channel = channel, .clipped = clipped, .totalRes = resistance};
}

inline BounceFitResult FitOf(std::vector<ChannelFit> channels,
                             BounceFitResult::Ending ending = BounceFitResult::Ending::Done)
{
    return {.ending = ending, .channels = std::move(channels)};
}

// The statistics dialog straight on a plot, without its window.
class PlotStats final : public BounceStatSource {
public:
    explicit PlotStats(CPlotLineRudTest& plot) : m_plot(plot) {}
    std::vector<BounceStatRow> Rows() override { return BounceStatRowsOf(m_plot); }
    void SortRows(int key, int counter) override { m_plot.SortRows(key, counter); }
    bool WriteReport(std::ostream& out) override
    {
        m_plot.WriteReport(out);
        return static_cast<bool>(out);
    }

private:
    CPlotLineRudTest& m_plot;
};

inline std::string ReportOf(const CPlotLineRudTest& plot)
{
    std::ostringstream out;
    plot.WriteReport(out);
    return out.str();
}

// A spread of simulated lines as a record, in counts of 1 uV, at 250 us.
inline constexpr int kBounceSamples = 4000;
inline constexpr sim::Geophone kPhone14{
    .frequency = 14, .damping = 0.6, .resistance = 1000, .sensitivity = 0.4, .mass = 9};

inline std::unique_ptr<CSeisData> BounceRecord(const std::vector<sim::LineUnderTest>& lines)
{
    std::vector<sim::Trace> traces;
    for (std::size_t i = 0; i < lines.size(); ++i)
        traces.push_back(sim::BounceTrace({.drive = 5}, lines[i], {}, i + 1));
    auto record = MakeTestRecord(static_cast<int>(lines.size()), kBounceSamples, 250'000, [&](int trace, int sample) {
        return traces[static_cast<std::size_t>(trace)][static_cast<std::size_t>(sample)] * 1000.0f;
    });
    for (std::size_t i = 0; i < lines.size(); ++i) {
        record->m_ScaleFactors[i] = 0.001f;
        record->m_ReceiverLocations[i] = static_cast<float>(i) * 5;
    }
    return record;
}
