#include "geometry/spread/model/spread_layout.h"

#include "model/params/records/geometry_setting.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Taller than any screen, and low enough that the rows below the graph still add up: a filter may ask for any height.
constexpr std::int64_t kTallestGraph = 1 << 24;
} // namespace

SpreadLayout ComputeSpreadLayout(CGeometrySetting& o, const SpreadLayoutInput& in)
{
    if (!o.m_bDrawBrenlos) {
        o.m_bDrawNetwork = false;
        o.m_bDrawTriggerLine = false;
    }
    if (!o.m_bDrawShot)
        o.m_bDrawTriggerLine = false;
    if (!o.m_bDrawPC)
        o.m_bDrawNetwork = false;

    const int LH = in.lineHeight;
    const int CW = in.charWidth;
    const SpreadPictureSizes& s = in.sizes;
    const bool live = in.live;
    const bool lines = live && in.hasLines;
    SpreadLayout l;
    int half = 0; // what each margin must hold
    const auto need = [&half](int width) { half = std::max(half, width); };

    if (in.graphShown && in.graphHeight > 1) {
        const int t = LH * 3 / 2 + 2;
        l.graphCaption = t;
        const int above = t + std::max(t, s.channel.height() + 1);
        l.graphHeight = static_cast<int>(
            std::clamp<std::int64_t>(in.graphHeight, 0, std::clamp<std::int64_t>(in.graphLimit, 0, kTallestGraph)));
        l.graphBand = l.graphHeight > 1 ? above + l.graphHeight : 0;
        if (l.graphBand == 0) {
            l.graphCaption = 0;
            l.graphHeight = 0;
        } else {
            need(std::max(s.channel.width() / 2, 4 * CW));
            if (in.percentScale)
                l.extraRightMargin = 4 * CW;
        }
    }
    if (o.m_bDrawShot) {
        l.shotRow = s.shot.height();
        l.shotLabel = LH + 1;
        need(std::max(s.shot.width() / 2, 7 * CW));
    } else if (o.m_bDrawTopRuler) {
        l.shotLabel = LH + 11;
    }
    if (live && o.m_bDrawFlag) {
        l.offsetLine = LH + 1;
        l.flagRow = s.flag.height();
        need(std::max(s.flag.width(), 7 * CW));
    }
    if (o.m_bDrawGeophones) {
        l.symbolRow = s.channel.height() + 1;
        l.traceNumberLine = LH + 2;
        need(std::max(s.channel.width() / 2, 4 * CW));
    }
    if (lines && o.m_bDrawChannelLabel) {
        l.channelNumberLine = LH + 2;
        need(4 * CW);
    }
    if (lines && o.m_bDrawBrenlos) {
        l.unitRow = s.unit.height();
        need(5 * CW);
    }
    if (lines && o.m_bDrawBatteryValue) {
        l.batteryValueLine = LH;
        need(5 * CW);
    }
    if (lines && o.m_bDrawBattery) {
        l.batteryRow = s.battery.height() + 1;
        need(s.battery.width() / 2);
    }
    if (lines && o.m_bDrawNetwork) {
        l.lineNumberLine = LH + 1 + 1;
        need(s.pc.width() / 2 + CW);
    }
    const bool pc = live && o.m_bDrawPC;
    int pcGap = 0;
    if (pc) {
        pcGap = LH / 2;
        l.pcRow = s.pc.height();
        need(s.pc.width() / 2);
    }
    l.bottomGap = o.m_bDrawBottomRuler ? 10 : 0;

    int y = 0;
    l.shotTop = l.graphBand;
    y = l.shotTop + l.shotRow;
    l.shotLabelTop = y;
    y += l.shotLabel;
    l.offsetTop = y;
    y += l.offsetLine;
    l.flagTop = y;
    l.locationTop = y + std::max(l.flagRow - (LH + 1), 0);
    y += l.flagRow;
    l.symbolTop = y;
    y += l.symbolRow;
    l.traceNumberTop = y;
    y += l.traceNumberLine;
    l.channelNumberTop = y;
    y += l.channelNumberLine;
    l.unitTop = y;
    y += l.unitRow;
    l.batteryValueTop = y;
    y += l.batteryValueLine;
    l.batteryTop = y;
    y += l.batteryRow;
    l.lineNumberTop = y;
    y += l.lineNumberLine;
    l.pcLabelTop = y;
    y += pcGap;
    l.pcTop = y;
    l.bottomRuler = l.pcTop + std::abs(l.pcRow - l.bottomGap) + (!pc && o.m_bDrawBottomRuler ? LH + 1 : 0);
    l.total = l.bottomRuler < 5 ? 10 : l.bottomRuler + l.bottomGap;
    l.animationTop = o.m_bDrawCanadian ? std::max(l.symbolTop - s.figure.height(), 0) : l.bottomRuler;

    l.labelMargin = o.m_bDrawLeftLabelMargin ? 11 * CW : 0;
    l.leftMargin = l.labelMargin + half;
    l.rightMargin = l.extraRightMargin + half;
    return l;
}
