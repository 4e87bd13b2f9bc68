#pragma once

#include "storage/formats/block_io.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Where the files of the controller and of the tape program differ. The defaults are the controller's.
struct FormatProfile {
    bool letterBeforeNumber = false; // a name that is taken gives a12.dat, not 12a.dat

    std::string_view seg2Instrument = "HALVORN QUARVELS CONTROLLER";
    int seg2TracePointers = 1056;
    bool seg2SerialString = true;

    int segDMaxSamplesOnDisk = 16100;
    int segDMaxSamplesOnTape = 16100;
    bool segDEmptyAuxSet = true;         // the aux channel set is written even when it has no channels
    bool segDWhole512Ms = false;         // revision 0 records are padded to a multiple of 512 ms
    bool segDAssumeScanInterval = false; // a base scan interval of 0 is read as 62.5 us, not refused

    std::string_view segYInstrument = "HALVORN QUARVEL CONTROLLER";
    int segYMaxSamplesOnDisk = 16100;
    int segYMaxSamplesOnTape = 16100;
};

inline constexpr FormatProfile kControllerProfile{};
inline constexpr FormatProfile kTapeProgramProfile{
    .letterBeforeNumber = true,
    .seg2Instrument = "HALVORN BRENLOS",
    .seg2TracePointers = 1008,
    .seg2SerialString = false,
    .segDMaxSamplesOnDisk = 65535,
    .segDMaxSamplesOnTape = 16378,
    .segDEmptyAuxSet = false,
    .segDWhole512Ms = true,
    .segDAssumeScanInterval = true,
    .segYInstrument = "HALVORN BRENLOS",
    .segYMaxSamplesOnDisk = 65535,
    .segYMaxSamplesOnTape = 16323,
};

// Everything else that a writer needs to know of the survey travels in the record's header.
struct WriteOptions {
    FormatProfile profile;
    bool integerSamples = false; // SEG-2 and SEG-Y: samples rounded to 32-bit integers
    // SEG-Y: start a file named after the file number, whatever the record says. The disk and the tape saver may be
    // at the same record, so neither should change the record's own flag.
    bool startSegYFile = false;
    // SEG-Y on disk: the file keeps its temporary name while it takes its records, so that a cut at any moment leaves
    // no torn record under its name, and reaches the disk only when the caller names it (NameSegYFileSetAside), once
    // after its last record. What a cut leaves under the temporary name, the next start's leftover check sets right.
    bool segYAsideUntilNamed = false;
    std::function<void(int perMille)> progress;
};

struct WriteResult {
    IoStatus status = kIoOk;
    std::int64_t bytes = 0;

    // Disk only.
    std::string path;                  // as stored: "C:\1000\12a.dat"
    std::string title;                 // "12a"
    std::int64_t segYReadPosition = 0; // where the record starts in its file
    bool segYFileFull = false;         // the file has passed 1 GB: the next record should start a new one
    bool segYTorn = false;             // a file set aside could not be cut back to its whole records after this one

    bool Ok() const { return status == kIoOk; }
};

// Which disk file a SEG-Y reel is being appended to; its name may differ from the reel's. One for each destination.
struct SegYDiskState {
    std::string reelName;
    std::string title;
};

enum class ReadEvent {
    Progress, // with the traces read, per mille
    Done,
    Rewinding,
    Rewound,
    SkippedFile, // with its number
    Failed,
    EndOfData,
    WrongFormat,
};

struct ReadOptions {
    FormatProfile profile;
    float defaultScale = 0.00016985f; // millivolts per count, for a file that does not say
    bool crosswellSurvey = false;     // SEG-Y trace headers hold depths, not locations
    // The last event of every read is Done, Failed, EndOfData or WrongFormat.
    std::function<void(ReadEvent event, int value)> report;
    // A walk through every file of a tape ends at the end of its data: that read fails without a box.
    bool endOfDataIsTheEnd = false;
};
