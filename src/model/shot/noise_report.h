#pragma once

class CParams;
class CSeisData;

// Measures each channel's RMS noise, and the average and the largest of those that the noise window shows; all are kept
// in the record. A noise test is measured whole and gets a table in the survey log. Any other record is measured in the
// noise window's time range, and its channels above the peak threshold are listed there if the survey asks for it.
void WriteNoiseTestReport(CSeisData& record, int fileNumber, const CParams& params);
