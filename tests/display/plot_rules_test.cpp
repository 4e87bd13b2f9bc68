#include "display/plot/annotation.h"
#include "display/plot/plot_disp.h"
#include "display/plot/plot_param.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned kData = ChannelFlag::kPresent;
constexpr unsigned kSoftAux = ChannelFlag::kPresent | ChannelFlag::kAux;

struct RuleCase {
    const char* name;
    unsigned channel;
    unsigned flags;
    bool displayed;
};

TEST(PlotDisp, DisplayRuleDecidesByRangeKindAndAuxGroup)
{
    CPlotDisp plot;
    plot.SetChannelRange(2, 120);
    CTraceTypeDisp kinds;
    kinds.m_bDisplayData = true;
    kinds.m_bDisplayOddTrace = false; // even data channels only
    kinds.SetEveryNthTrace(1, 1);
    plot.SetTraceTypeDisp(kinds);
    plot.SetFirstAuxChannel(97);
    plot.SetAuxChannelFlags({false, true, false, false});

    const RuleCase cases[] = {
        {"first channel of the range", 2, kData, true},
        {"last channel of the range", 120, kData, true},
        {"below the range", 1, kSoftAux, false},
        {"above the range", 121, kData, false},
        {"no flags: no channel", 4, 0, false},
        {"odd data channel hidden", 5, kData, false},
        {"soft aux shown whatever its parity", 5, kSoftAux, true},
        {"aux group: its own flag set", 98, kData, true},
        {"aux group: flag clear", 100, kData, false},
        {"aux group: first of four, flag clear", 97, kSoftAux, false},
        {"past the aux group", 102, kData, true},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(plot.IsChannelDisplayed(c.channel, c.flags), c.displayed) << c.name;
}

TEST(PlotDisp, EveryNthCountsFromItsStartChannel)
{
    CPlotDisp plot;
    CTraceTypeDisp kinds;
    kinds.SetEveryNthTrace(3, 2);
    plot.SetTraceTypeDisp(kinds);
    std::vector<unsigned> shown;
    for (unsigned channel = 1; channel <= 9; ++channel)
        if (plot.IsChannelDisplayed(channel, kData))
            shown.push_back(channel);
    EXPECT_EQ(shown, (std::vector<unsigned>{2, 5, 8}));
}

TEST(PlotDisp, SettersReportChangesAndRaiseTheFlagOnlyThen)
{
    CPlotDisp plot;
    EXPECT_EQ(plot.GetChannelCount(), 9999);
    plot.SetChanged(false);
    EXPECT_FALSE(plot.SetAuxChannelFlags({false, false, false, false}));
    EXPECT_FALSE(plot.IsChanged());
    EXPECT_TRUE(plot.SetStyle(CStyle::kWiggle));
    EXPECT_FALSE(plot.IsChanged()) << "style words do not ask for a new layout";
    EXPECT_TRUE(plot.SetTimeWindow(0.5f, 1.0f));
    EXPECT_TRUE(plot.IsChanged());
}

TEST(PlotParam, GainConversionsStayInTheirRange)
{
    EXPECT_EQ(CPlotParam::GainToDb(1.0), 0);
    EXPECT_EQ(CPlotParam::GainToDb(1e50), 999);
    EXPECT_DOUBLE_EQ(CPlotParam::DbToGain(-5), 1.0);
    EXPECT_NEAR(CPlotParam::DbToGain(20), 10.0, 1e-12);

    CPlotParam param;
    EXPECT_DOUBLE_EQ(param.GetChannelGain(7), 1.0) << "gains start at 1";
    EXPECT_FALSE(param.SetChannelGain(1057, 2.0));
    EXPECT_DOUBLE_EQ(param.GetChannelGain(1057), -2.0);
    EXPECT_EQ(param.GetChannelGainDb(5000), -2);
    param.SetChannelGainFromPeak(3, -200.0);
    EXPECT_DOUBLE_EQ(param.GetChannelGain(3), CPlotParam::kFullSwingGain / 200.0);
    param.SetChannelGainFromPeak(3, 0.0);
    EXPECT_DOUBLE_EQ(param.GetChannelGain(3), 1.0);
}

TEST(Annotation, TickStepsAndTimingIntervals)
{
    EXPECT_DOUBLE_EQ(GetNiceTickStep(0, 1, 10), 0.2);
    EXPECT_DOUBLE_EQ(GetNiceTickStep(0, 12, 10), 2);
    EXPECT_DOUBLE_EQ(GetNiceTickStep(0, 34, 10), 5);
    EXPECT_NEAR(GetNiceTickStep(0, 0.12, 10), 0.02, 1e-12);

    EXPECT_DOUBLE_EQ(TimingInterval(0.0123, 0.001, 0.01), 0.01);
    EXPECT_NEAR(TimingInterval(0.0163, 0.001, 0.01), 0.02, 1e-12);
    EXPECT_NEAR(TimingInterval(0.34, 0.001, 0.01), 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(TimingInterval(0.0001, 0.004, 0.001), 0.004) << "never below one sample";
}

TEST(Annotation, ProcessingTextNamesWhatIsOn)
{
    AnnotationContext context;
    EXPECT_EQ(ProcessingText(context), "");
    context.agc = true;
    context.agcWindow = 250;
    EXPECT_EQ(ProcessingText(context), " DF ( AGC 250 ) ");
    context.displayFilter = true;
    context.script = true;
    context.scriptName = "Mute";
    EXPECT_EQ(ProcessingText(context), " DF ( FRQ AGC 250 SCRIPT Mute ) ");
}

} // namespace
