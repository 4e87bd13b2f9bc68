#pragma once

// The plots of the layer assignment: the picks' time-distance plot with their layer codes, and DELQA's two depth
// plots of the refractors. Each draws into a rectangle, on the screen or on a page.

#include "geometry/refraction/delqa.h"
#include "geometry/refraction/spread_analysis.h"

#include <QRect>

class QPainter;

// The step between ticks of an axis: the first of 1, 2, 5, 10, 20, 50 ... that gives fewer than twenty.
double TickStep(double low, double high);

struct TimeDistanceView {
    ValueRange times;     // ms
    ValueRange locations; // the survey's unit
    bool metric = true;
    bool printing = false;
    int currentShot = 0; // index into the spread's shots
    int currentSlot = 0;
    bool group = false;
    int groupStart = 0;
};

void DrawTimeDistance(QPainter& painter, const QRect& area, const RefractionSpread& spread,
                      const TimeDistanceView& view);

// Plot 1 draws the layers and DELQA's symbols, plot 2 fills the layers and gives their velocities.
void DrawDepthPlot(QPainter& painter, const QRect& area, const DelqaResult& result, int plot);
