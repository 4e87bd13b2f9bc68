// A full drawing of the spread display of the largest system, with every layer on, against the blink period that
// faults are shown at: below 1, the display keeps up with its own blinking.

#include "bench/support/yardstick.h"
#include "geometry/spread/drawing/spread_renderer.h"
#include "model/config/init_info.h"
#include "model/params/params.h"

#include <QImage>

namespace {

constexpr QSize kPicture(1600, 400);
constexpr double kBlinkPeriodSeconds = 0.2;

class AllWarning : public SpreadStatus {
public:
    StatusLevel BoardLevel(int, int) const override { return StatusLevel::Warning; }
    std::optional<float> BatteryVolts(int, int) const override { return 10.0f; }
    bool CommunicationFailed() const override { return false; }
    bool AnyFinding() const override { return true; }
};

// 44 units of three boards on one line: 1056 channels, 5 m apart.
void LargestSystem(CInitInfo& config, CParams& params)
{
    config.m_nNumQuarvelLines = 1;
    CBrenloSegment& line = config.m_Lines[0];
    line.m_nNumBrenlos = kMaxBoards / 3;
    line.m_nNumQuarvels = line.m_nNumSlaves = config.m_nNumSlaves = config.m_nNumQuarvels = kMaxBoards;
    line.m_nNumChannels = config.m_nNumChannels = kMaxChannels;
    for (int u = 0; u < line.m_nNumBrenlos; ++u) {
        CBrenlo& unit = line.m_Units[static_cast<std::size_t>(u)];
        unit.m_nFirstBoard = u * 3;
        unit.m_nNumBoards = unit.m_nNumSlaves = 3;
        unit.m_nNumChannels = 24;
        unit.m_nFirstChannel = u * 24;
    }
    params.m_nChannels = kMaxChannels;
    for (int c = 0; c < kMaxChannels; ++c) {
        params.m_iPhoneLocation[static_cast<std::size_t>(c)] = c * 500;
        params.m_iChanlMode[static_cast<std::size_t>(c)] = c % 50 == 7 ? ChannelMode::Inactive : ChannelMode::Data;
        params.m_iFreeze[static_cast<std::size_t>(c)] = c % 3 == 0;
    }
    params.m_fShotLocation = 2000;
    params.m_GainStyle = GainStyle::Taper;
    CGeometrySetting& o = params.m_GeometrySetting;
    o.m_bDrawCanadian = true;
    CNoiseSuppressionFilter& filter = params.m_NoiseSuppressionFilter;
    filter.m_lfThresholdFunctionCoefA = 500;
    filter.m_lfThresholdFunctionCoefB = -1.2;
    filter.m_bPlotOnce = true;
    filter.m_iGraphYScaleInPixel = 120;
}

} // namespace

COMPARISON(SpreadFullRedraw)
{
    CInitInfo config;
    CParams params;
    LargestSystem(config, params);
    const AllWarning status;
    const SpreadRecord record;
    SpreadContext context;
    for (int c = 100; c < 200; ++c)
        context.selected[static_cast<std::size_t>(c)] = true;
    const SpreadScene scene{params, &config, &status, record, context, false};
    SpreadRenderer renderer;
    QImage picture(kPicture, QImage::Format_RGB32);
    const double ours = BestSeconds([&] {
        renderer.Prepare(scene, kPicture, kPicture.height());
        renderer.View().SetZoom(1);
        picture.fill(Qt::white);
        renderer.DrawAll(picture, scene);
    });
    ReportRatio(state, "the 200 ms blink period", ours, kBlinkPeriodSeconds);
}
