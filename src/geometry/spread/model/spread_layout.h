#pragma once

// The rows of the spread display from top to bottom, and the margins that keep every symbol whole at the ends.

#include <QSize>
#include <cstdint>

struct CGeometrySetting;

// The sizes of the pictures that the rows hold, in pixels.
struct SpreadPictureSizes {
    QSize shot;
    QSize flag;
    QSize channel;
    QSize unit;
    QSize battery;
    QSize pc;
    QSize figure;
};

struct SpreadLayoutInput {
    int lineHeight = 12;
    int charWidth = 7;
    SpreadPictureSizes sizes;
    bool live = true;             // the survey's own geometry, not a record's
    bool hasLines = true;         // the configuration has at least one line
    bool graphShown = false;      // the noise-suppression filter plots its graph
    std::int64_t graphHeight = 0; // as the filter keeps it
    int graphLimit = 0;           // the most that the frame can give the graph
    bool percentScale = false;    // a record with mute counts is shown
};

struct SpreadLayout {
    // Heights, where a row is drawn; 0 where it is not.
    int graphCaption = 0;
    int graphBand = 0;
    int graphHeight = 0; // the part of the band that the graph's axis spans
    int shotRow = 0;
    int shotLabel = 0;
    int offsetLine = 0;
    int flagRow = 0;
    int symbolRow = 0;
    int traceNumberLine = 0;
    int channelNumberLine = 0;
    int unitRow = 0;
    int batteryValueLine = 0;
    int batteryRow = 0;
    int lineNumberLine = 0;
    int pcRow = 0;
    int bottomGap = 0;

    // Tops.
    int shotTop = 0;
    int shotLabelTop = 0;
    int offsetTop = 0;
    int flagTop = 0;
    int locationTop = 0;
    int symbolTop = 0;
    int traceNumberTop = 0;
    int channelNumberTop = 0;
    int unitTop = 0;
    int batteryValueTop = 0;
    int batteryTop = 0;
    int lineNumberTop = 0;
    int pcLabelTop = 0;
    int pcTop = 0;
    int bottomRuler = 0;
    int animationTop = 0;
    int total = 10;

    int labelMargin = 0;
    int leftMargin = 10;
    int rightMargin = 10;
    int extraRightMargin = 0;

    // The graph's axis, when it is drawn.
    int GraphTop() const { return graphCaption; }
    bool operator==(const SpreadLayout&) const = default;
};

// Also clears the options that cannot be drawn without others: the network without the units or the PC, the trigger
// line without the units or the shot.
SpreadLayout ComputeSpreadLayout(CGeometrySetting& options, const SpreadLayoutInput& input);
