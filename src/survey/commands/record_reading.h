#pragma once

// Reading stored records back into memory, where they become the current record. What the reading remembers lasts as
// long as the command table: the folder and the kind of file last chosen, the SEG-Y file whose records Read Next
// walks, and a hold on the record that was read, so that no shot is acquired into it while it is current.

#include "model/record/data_element_pool.h"

#include <string>

class CLogDoc;
class CommandTable;

class RecordReading {
public:
    // Asks for a file. With `stack` the record read is stacked onto the current one, which stays as it was.
    bool ReadDiskFile(CLogDoc& doc, bool stack);
    // The same without asking; `path` is a stored path.
    bool ReadFile(CLogDoc& doc, const std::string& path, bool stack);
    // The next record of the SEG-Y file read last, into the current record.
    bool ReadNextDiskFile(CLogDoc& doc);
    bool CanReadNext() const { return m_readNext; }

private:
    bool MayReplaceMemory(CLogDoc& doc);
    void Shown(CLogDoc& doc, RecordHold hold, int fileNumber);

    std::string m_folder;   // stored
    std::string m_lastFile; // stored
    int m_filter = -1;      // the kind of file offered first; -1 for the survey's own
    bool m_readNext = false;
    RecordHold m_current;
};

void AddRecordCommands(CommandTable& table);
