#pragma once

// Reading stored records back into memory, where they become the current record and go to the shot and spectral
// windows, which hold them from then on. What the reading remembers lasts as long as the command table: the folder and
// the kind of file last chosen, and the SEG-Y file whose records Read Next walks.

#include "storage/formats/block_io.h"

#include <functional>
#include <string>

class CLogDoc;
class CommandTable;
class CSeisData;
class RecordHold;
class TapeDriveSet;

class RecordReading {
public:
    // Asks for a file. With `stack` the record read is stacked onto the current one, which stays as it was.
    bool ReadDiskFile(CLogDoc& doc, bool stack);
    // The same without asking; `path` is a stored path.
    bool ReadFile(CLogDoc& doc, const std::string& path, bool stack);
    // The next record of the SEG-Y file read last, into the current record.
    bool ReadNextDiskFile(CLogDoc& doc);
    bool CanReadNext() const { return m_readNext; }
    // A file of the tape in the chosen drive, by its place after the last one read (0 the next, -3 the previous, as
    // the drives count) or by its number.
    bool ReadTapeRelative(CLogDoc& doc, int count);
    bool ReadTapeByNumber(CLogDoc& doc, int fileNumber, bool rewindFirst);

private:
    // Unsaved data, or a stack under way, is not replaced; the operator is told so.
    bool HoldsUnsavedData(CLogDoc& doc);
    // Frozen channels are given up only when the operator agrees; they are then unfrozen and the memory cleared.
    bool MayDestroyFrozenChannels(CLogDoc& doc);
    // `read` fills the record from the tape; `failure` begins the log line of a read that failed.
    bool ReadTape(CLogDoc& doc, const std::function<IoStatus(TapeDriveSet&, CSeisData&)>& read,
                  const std::string& failure);
    void Show(CLogDoc& doc, int element, int fileNumber);
    // Gives the element of a failed read back and logs the line; always false.
    static bool Failed(CLogDoc& doc, RecordHold& hold, const std::string& line);

    std::string m_folder;   // stored
    std::string m_lastFile; // stored
    int m_filter = -1;      // the kind of file offered first; -1 for the survey's own
    bool m_readNext = false;
    int m_readInto = -1; // the element that Read Next reads into, while it is current
};

void AddRecordCommands(CommandTable& table);
