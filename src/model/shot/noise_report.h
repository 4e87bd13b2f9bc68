#pragma once

#include <vector>

class CParams;
class CSeisData;

// Measures each channel's RMS noise, and the average and the largest of those that the noise window shows; all are kept
// in the record. A noise test is measured whole and gets a table in the survey log. Any other record is measured in the
// noise window's time range, and its channels above the peak threshold are listed there if the survey asks for it.
void WriteNoiseTestReport(CSeisData& record, int fileNumber, const CParams& params);

// The traces that the noise window's settings show, in record order. Unlike the trace windows, the noise window counts
// its every-Nth step in traces, not in channel numbers.
std::vector<int> NoiseWindowTraces(const CSeisData& record, const CParams& params);
// A trace's measured noise in microbar by the hydrophone sensitivity; 0 without one.
double NoiseInMicrobar(const CSeisData& record, int trace, const CParams& params);
