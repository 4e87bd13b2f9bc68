#pragma once

#include "display/trigger/trigger_file.h"

#include <QRect>
#include <functional>
#include <span>

class CParams;
class QPainter;

// The trigger window's settings, with a typed or stored value of 0 or below taken as its default where it divides.
struct TriggerPlotSettings {
    int barWidth = 8; // pixels on the screen
    int barsPerInch = 10;
    float intervalScale = 10; // seconds at the top
    float gunScale = 10;      // mbar at the bottom
    float intervalThreshold = 100;
    float gunThreshold = 100;
};
TriggerPlotSettings TriggerPlotSettingsOf(const CParams& params);

// Whether a shot's interval or gun amplitude crosses its threshold; at the threshold is not across.
bool IsLateShot(const TriggerRecord& record, const TriggerPlotSettings& settings);
bool IsWeakGun(const TriggerRecord& record, const TriggerPlotSettings& settings);

// The gun monitor: a pair of bars a shot, the interval up and the gun amplitude down from a common zero line, red
// where a threshold is crossed. On paper the strip of bars runs on over as many pages as it needs.
class CPlotTrigger {
public:
    // How many bars fit the screen's rectangle.
    static int Capacity(const QRect& rect, const TriggerPlotSettings& settings, int leftMargin);

    // The screen: the records from the first shown one on.
    bool Draw(QPainter& painter, const QRect& rect, std::span<const TriggerRecord> records,
              const TriggerPlotSettings& settings);
    // Paper: every record, with file numbers above the bars; `newPage` starts the next page, false when it failed.
    void Print(QPainter& painter, const QRect& page, int dotsPerInch, std::span<const TriggerRecord> records,
               const TriggerPlotSettings& settings, const std::string& heading, const std::function<bool()>& newPage);

    // Layout of the last drawing; for tests.
    int LeftMargin() const { return m_leftMargin; }
    int ZeroLine() const { return m_zero; }
    int HalfHeight() const { return m_halfHeight; }
    int BarWidth() const { return m_barWidth; }

private:
    bool LayOut(QPainter& painter, const QRect& rect, bool printing, const TriggerPlotSettings& settings);
    void DrawGrid(QPainter& painter, const QRect& rect, const TriggerPlotSettings& settings, bool labels);
    void DrawBars(QPainter& painter, int origin, int slot, const TriggerRecord& record,
                  const TriggerPlotSettings& settings);

    int m_lineHeight = 0;
    int m_charWidth = 0;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    int m_halfHeight = 0;
    int m_zero = 0;
    int m_barWidth = 8;
};
