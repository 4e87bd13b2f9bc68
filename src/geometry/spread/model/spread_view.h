#pragma once

// Where every element of the spread lies along the line, and how positions become columns of the display.

#include <vector>

class CParams;
class CSeisData;

// The positions that the display draws: the survey's own, or those of a record read from a file, which has no PC.
struct SpreadGeometry {
    bool fromRecord = false;
    std::vector<double> channels; // by channel index, or trace index of a record
    double shot = 0;
    double pc = 0;
};

// The first `channels` channels of the survey, moved away from the shot by the roll gaps where they apply.
SpreadGeometry LiveGeometry(const CParams& params, int channels);
SpreadGeometry RecordGeometry(const CSeisData& record);

// To the nearest multiple of 10^-decimals; more than 5 decimals leave the position as it is.
double RoundToDecimals(double position, int decimals);

// The visible part of the spread and its mapping onto the columns between the margins.
class SpreadView {
public:
    static constexpr int kPickPixels = 5; // the precision of a position picked with the mouse

    // The extent of the channels, widened to hold the shot and the PC when they are drawn. A spread of one position
    // gets a metre around it, so that the mapping stays defined.
    void SetExtent(const SpreadGeometry& geometry, bool withShot, bool withPC);
    // 1 shows the whole spread; any other factor a part of it around the middle of what is shown.
    void SetZoom(double factor);
    // The visible part starts at position / range of the full extent, as far as the end allows.
    void ScrollTo(int position, int range);
    void SetColumns(int clientWidth, int leftMargin, int rightMargin);

    int PositionToX(double position) const;
    // Rounded to what `pixels` columns can tell apart.
    double XToPosition(int x, int pixels = kPickPixels) const;
    int DecimalsForPixels(int pixels) const;

    double SpreadMin() const { return m_spreadMin; }
    double SpreadMax() const { return m_spreadMax; }
    double FullStart() const { return m_fullStart; }
    double FullEnd() const { return m_fullEnd; }
    double VisibleStart() const { return m_visibleStart; }
    double VisibleEnd() const { return m_visibleEnd; }
    bool IsWhole() const { return m_whole; }
    // The fraction of the full extent at which a position lies.
    double FractionOf(double position) const;

private:
    double Width() const;

    double m_spreadMin = 0;
    double m_spreadMax = 0;
    double m_fullStart = 0;
    double m_fullEnd = 1;
    double m_visibleStart = 0;
    double m_visibleEnd = 1;
    bool m_whole = true;
    int m_clientWidth = 1;
    int m_left = 0;
    int m_right = 0;
};
