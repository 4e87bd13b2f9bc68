#pragma once

// Writes the traces and the time window that a view shows as text: side by side in columns of one file, or one file a
// trace. Values are the record's own samples, in counts or, with each trace's descaling factor, in millivolts.

#include <functional>
#include <span>
#include <string>
#include <vector>

class CSeisData;

struct ExportOptions {
    enum class Layout { Columns = 0, FilePerTrace = 1 };

    // The file, or the base name of the per-trace files ("1001.txt" gives "1001.txt.5"), as stored: "C:\1000\1001.txt"
    // or a path of the host.
    std::string fileName;
    bool channelNumbers = false;
    bool millivolts = false;
    Layout layout = Layout::Columns;
    char separator = '\t';
};

struct ExportSelection {
    std::vector<int> traces; // record trace indexes
    int firstSample = 0;
    int samples = 0;
};

// The files that an export writes, in order.
std::vector<std::string> ExportFileNames(const CSeisData& record, const ExportSelection& selection,
                                         const ExportOptions& options);

// `progress` is told of each step of `total` and gives false to stop; what was written stays. The caller holds the
// record's lock. False with the reason when a file cannot be written.
bool ExportTraces(const CSeisData& record, const ExportSelection& selection, const ExportOptions& options,
                  const std::function<bool(int done, int total)>& progress, std::string& failure);
