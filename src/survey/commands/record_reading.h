#pragma once

// Reading stored records back into memory, where they become the current record and go to the shot and spectral
// windows, which hold them from then on. What the reading remembers lasts as long as the command table: the folder and
// the kind of file last chosen, and the SEG-Y file whose records Read Next walks.

#include <optional>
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

    // A tape file into a new current record: at a position counted in file marks from the tape's place (0 the next
    // file, -3 the previous one), or by its number.
    bool ReadTapeRelative(CLogDoc& doc, int position);
    bool ReadTapeByNumber(CLogDoc& doc, int fileNumber, bool rewindFirst);

private:
    bool MayReplaceMemory(CLogDoc& doc);
    struct TapeFile {
        int number;
        bool rewindFirst;
    };
    bool ReadTape(CLogDoc& doc, std::optional<TapeFile> file, int position);
    void Show(CLogDoc& doc, int element, int fileNumber);

    std::string m_folder;   // stored
    std::string m_lastFile; // stored
    int m_filter = -1;      // the kind of file offered first; -1 for the survey's own
    bool m_readNext = false;
    int m_readInto = -1; // the element that Read Next reads into, while it is current
};

void AddRecordCommands(CommandTable& table);
