#pragma once

#include <string>

class CCommonPlotTrace;
class CSeisData;
class QPainter;

// What the header line says beyond the record itself, as the window's settings have it.
struct AnnotationContext {
    int surveyType = 1;    // 0 marine: no pilot quality
    std::string stateText; // of the record being acquired into
    int stackCount = 0;    // shown for an empty record
    bool displayFilter = false;
    bool displaySpike = false;
    bool displayCorrelation = false;
    bool agc = false;
    int agcWindow = 0;
    bool script = false;
    std::string scriptName;
    float startVelocity = 0; // of a velocity analysis plot
    float velocityIncrement = 0;
};

// The texts of the header line.
std::string ProcessingText(const AnnotationContext& context); // " DF ( FRQ AGC 250 ) " or ""
std::string AcquisitionFilterText(const CSeisData& record);   // " AF " unless both filters are out
std::string QualityText(const CSeisData& record, const AnnotationContext& context, const char* format);
std::string DateTimeText(const CSeisData& record);
std::string HeaderText(const CCommonPlotTrace& plot, const CSeisData& record, const AnnotationContext& context);

// Writes everything around the traces of a laid-out plot: the header, the channel and gain labels and the timing lines
// with their times. The record is the one shown or printed, so that a slow print names its own shot. Uses the painter's
// font, which the renderer chose.
void DrawAnnotation(QPainter& painter, CCommonPlotTrace& plot, const CSeisData& record,
                    const AnnotationContext& context);

// A step of 2, 5 or 10 times a power of ten near (end - start) / count.
double GetNiceTickStep(double start, double end, int count);

// The interval between timing lines: at least one sample and the grid, else rounded up to one significant digit.
double TimingInterval(double wanted, double sampleInterval, double grid);
