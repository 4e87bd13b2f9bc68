#pragma once

// Copies record files from a tape or a disk folder to a tape or a disk folder, converting between the formats and
// between float and integer samples, record by record. It runs on the manager's thread, and stops between two records
// when asked.

#include "model/record/seis_data.h"
#include "storage/scsi/tape_commands.h"
#include "tape/transfer/source_files.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

class CTapeDrv;
class CTapeManager;
class Event;
class TransferDestination;
class TransferSource;

struct TransferRequest {
    bool sourceIsTape = false;
    bool destinationIsTape = false;
    int sourceDrive = -1;
    int destinationDrive = -1;
    std::string sourceFolder; // stored paths
    std::string destinationFolder;
    FileType input = FileType::Seg2;
    FileType output = FileType::Seg2;
    bool integerSamples = false; // SEG-D: format 8048 revision 0, else 8058 revision 1
    int firstFile = 0;
    int lastFile = 0; // 0: no limit
    bool navigationOnly = false;

    bool IsOneDriveCopy() const { return sourceIsTape && destinationIsTape && sourceDrive == destinationDrive; }
};

// How a transfer ended, and the text that tells the operator so.
struct TransferEnd {
    enum class Kind { Complete, Cancelled, Stopped };

    Kind kind = Kind::Complete;
    int files = 0; // record files written
    std::string text;
    int listed = 0; // lines in the navigation list
};

// Why a record could not be read or written, or a list or a folder could not be, in the operator's words.
std::string StopReason(IoStatus status);

class FileTransfer {
public:
    struct Hooks {
        std::function<void(const std::string& text)> progress; // "Processing File 12..."
    };

    // A tape destination must have been prepared (PrepareDestinationTape) unless this is a one-drive copy, which
    // prepares the second tape itself.
    FileTransfer(TransferRequest request, CTapeManager& drives, Event& stop, Hooks hooks);
    ~FileTransfer();

    TransferEnd Run();

private:
    enum class Step { Next, End, Cancelled, Stopped };

    // Reads every record of the source and writes it to the destination; `convert` to the trace format asked for.
    Step Copy(TransferSource& source, TransferDestination& destination, FileType output, bool convert);
    // One record that has been read: checked, and written in the output format.
    // `written` when the output took it.
    Step WriteRecord(const TransferSource& source, TransferDestination& destination, FileType output, bool convert,
                     bool& written);
    Step CopyOneDrive(CTapeDrv& drive);
    bool StartsSegYFile(const TransferSource& source);
    bool ConfirmBlockSize(const CSeisData& record, FileType output);
    // SEG-D cannot state an interval below 62.5 us: the operator decides once a transfer whether such records are
    // skipped, written with a base scan interval of 0, or end the transfer.
    enum class LowInterval { Ask, Skip, Abort };
    LowInterval DecideLowInterval();
    TransferEnd Finish(Step step);

    TransferRequest m_request;
    CTapeManager& m_drives;
    Event& m_stop;
    Hooks m_hooks;
    std::unique_ptr<CSeisData> m_record;
    int m_files = 0;
    int m_listed = 0;
    std::string m_listName;                   // "1.txt", once the list is made
    std::optional<std::string> m_listUnnamed; // why the list that was made is not under its name
    std::string m_where;                      // the file at which the transfer stopped
    std::string m_reason;                     // and why, when a read or a write said so
    bool m_firstRecord = true;
    bool m_destinationTapeReady = false;
    bool m_sourceBlank = false; // the source tape ended before its first record
    struct Summary;
    std::unique_ptr<Summary> m_lastSummary;
    std::string m_segYReel;
    LowInterval m_lowInterval = LowInterval::Ask;
};
