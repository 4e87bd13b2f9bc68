#include "survey/commands/record_reading.h"

#include "core/files/file_helpers.h"
#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "dialogs/storage/drive_config_dlg.h"
#include "model/params/params.h"
#include "network/acquisition/delivery/window_mailboxes.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "processing/processing_block.h"
#include "storage/formats/record_files.h"
#include "storage/media/tape_drive_set.h"
#include "survey/commands/geometry_log.h"
#include "survey/commands/setting_sequence.h"
#include "survey/commands/topics.h"
#include "survey/current_record.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "widgets/message_dialog.h"
#include "widgets/wait_cursor.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>
#include <charconv>
#include <fmt/printf.h>
#include <memory>

namespace {

constexpr std::uint32_t kShownBits = InUse::kShotWindow;

struct FileKind {
    const char* filter;
    FileType type;
};

constexpr FileKind kFileKinds[] = {
    {"Seismic SEG-2 File (*.dat *.sg2)", FileType::Seg2},
    {"Seismic SEG-D File (*.sgd)", FileType::SegD},
    {"Seismic SEG-Y File (*.sgy)", FileType::SegY},
};

FileType TypeOfName(const std::string& path)
{
    const std::string extension = ToLower(GetPathExtension(path));
    if (extension == ".sgd")
        return FileType::SegD;
    if (extension == ".sgy")
        return FileType::SegY;
    return FileType::Seg2;
}

// A file named 1234.dat holds file 1234; other names count as 0.
int FileNumberOfName(const std::string& path)
{
    const std::string base = GetPathBaseName(path);
    int number = 0;
    std::from_chars(base.data(), base.data() + base.size(), number);
    return number;
}

// A SEG-2 record read back gets its noise levels plotted, as one just acquired does, when the survey asks for it.
void PlotNoiseLevels(CLogDoc& doc, int element)
{
    CSeisData* record = doc.GetServices().pool.Find(element);
    if (!record || record->m_fileType != FileType::Seg2)
        return;
    ProcessingBlock block;
    if (record->GetProcessingBlock(block) == ProcessResult::Done)
        doc.Params().m_NoiseSuppressionFilter.PlotRmsValues(block);
}

// A tape that holds no record that the drive recognised is not read. Until a file has been written no drive is
// chosen, and the reads go to the tape that holds records.
TapeDriveSet* TapeWithRecords(CLogDoc& doc)
{
    TapeDriveSet* tapes = doc.GetServices().tapes;
    if (tapes && FileTypeOf(tapes->SelectTapeToRead()))
        return tapes;
    ShowMessage(&doc.Frame(), "IT IS A NEW TAPE");
    return nullptr;
}

// Why a read failed, in the observer's words.
std::string ReadFailureText(IoStatus status)
{
    if (status == kBadFormat)
        return "NOT A RECORD OF THIS KIND, OR CUT SHORT";
    if (status == kNoFurtherRecord)
        return "NO FURTHER RECORD IN THE FILE";
    if (IsEndOfData(status))
        return "END OF THE RECORDED DATA";
    if (status < 1000)
        return ToUpper(std::generic_category().message(static_cast<int>(status)));
    return fmt::sprintf("TAPE STATUS %08X", status);
}

} // namespace

bool RecordReading::HoldsUnsavedData(CLogDoc& doc)
{
    const DataState state = GetCurrentDataState(doc);
    if (state != DataState::Unsaved && !(state == DataState::MemoryClear && doc.Params().m_iStackCount > 0))
        return false;
    ShowMessage(&doc.Frame(), "SAVE OR CLEAR UNSAVED DATA BEFORE READING IN FILE");
    return true;
}

bool RecordReading::MayDestroyFrozenChannels(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    if (!p.IsAnyChannelFrozen())
        return true;
    const DataState state = GetCurrentDataState(doc);
    const char* question = state == DataState::MemoryClear
                               ? "FREEZE CHANNEL DATA WILL BE DESTROYED, PROCEED (YES) OR ABORT (NO)"
                               : "SOME CHANNELS ARE STILL FROZEN.\nDO YOU WANT TO UNFREEZE ALL CHANNELS AND CLEAR "
                                 "MEMORY?\n\tYES (UNFREEZE AND CLEAR ALL CHANNELS)\n\tNO (ABORT)";
    if (!Confirm(&doc.Frame(), question))
        return false;
    doc.Params().UnfreezeAllChannels();
    Send(doc, {&BoardCommands::SetFreezeChanls, &BoardCommands::ClearAcqMemory});
    ForgetStack(doc);
    doc.SaveParameterFiles();
    LogSpread(doc);
    return true;
}

bool RecordReading::ReadDiskFile(CLogDoc& doc, bool stack)
{
    if (HoldsUnsavedData(doc))
        return false;
    // The boards take the unfreezing and the clear only while disarmed.
    const DisarmedScope disarmed(doc);
    if (!MayDestroyFrozenChannels(doc))
        return false;
    QStringList filters;
    for (const FileKind& kind : kFileKinds)
        filters << kind.filter;
    const int first = m_filter >= 0 ? m_filter : static_cast<int>(doc.Params().m_fileType);
    QFileDialog dialog(&doc.Frame(), "Open");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.resize(780, 460);
    // The size and date of each file are shown whole.
    if (auto* files = dialog.findChild<QTreeView*>("treeView"))
        for (const int column : {1, 2, 3})
            files->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    dialog.selectNameFilter(filters.value(std::clamp(first, 0, static_cast<int>(filters.size()) - 1)));
    const std::string start = m_folder.empty() ? doc.Params().m_DiskPath : m_folder;
    dialog.setDirectory(QString::fromStdString(ResolvePath(start).string()));
    if (!dialog.exec() || dialog.selectedFiles().isEmpty())
        return false;
    m_filter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    const std::string path = StoredPath(dialog.selectedFiles().front().toStdString());
    m_folder = GetPathFolder(path);
    return ReadFile(doc, path, stack);
}

bool RecordReading::ReadFile(CLogDoc& doc, const std::string& path, bool stack)
{
    const DisarmedScope disarmed(doc);
    CParams& p = doc.Params();
    DataElementPool& pool = doc.GetServices().pool;
    // The current record keeps its element: it is held while the file is read, so that the read cannot go into it,
    // and stays current when the read fails. A stack target becomes current again when the stacking fails.
    const int previous = p.m_iCurDataNdx;
    const RecordHold current = pool.Hold(previous, kShownBits);
    RecordHold hold = pool.AllocateDataElement(kShownBits);
    if (!hold) {
        doc.LogLine("*** CANNOT FIND EMPTY DATA ELEMENT FOR DISK READ");
        return false;
    }

    CSeisData& record = *hold;
    const int fileNumber = FileNumberOfName(path);
    m_readNext = false;
    record.m_fileType = TypeOfName(path);
    if (record.m_fileType == FileType::SegY) {
        record.m_SegY.headersFollow = true;
        record.m_FileName = GetPathBaseName(path);
        m_readNext = true;
    }
    m_lastFile = path;
    const IoStatus status = ReadFromDisk(record, path, {.crosswellSurvey = p.m_bCrosswellSurvey});
    if (status != kIoOk) {
        m_readNext = false;
        return Failed(doc, hold, fmt::sprintf("*** FILE NOT READ, %s: %s", path, ReadFailureText(status)));
    }
    if (stack && current && record.StackRecord(*current) < ProcessResult::Refused) {
        ShowMessage(&doc.Frame(), "STACKING ABORTED- INVALID PARAMETERS");
        p.m_iCurDataNdx = previous;
        record.SetDataState(DataState::MemoryClear);
        return false;
    }
    record.SetDataChanged(true);
    record.SetDataState(DataState::ReadFromDisk);
    Show(doc, hold.Index(), fileNumber);
    return true;
}

bool RecordReading::Failed(CLogDoc& doc, RecordHold& hold, const std::string& line)
{
    // What was read in part goes back to the pool; the record in memory, its windows and the file numbers stay.
    hold->SetDataState(DataState::MemoryClear);
    hold.Release();
    doc.LogLine("%s", line);
    return false;
}

bool RecordReading::ReadNextDiskFile(CLogDoc& doc)
{
    if (!m_readNext || m_readInto != doc.Params().m_iCurDataNdx)
        return false;
    DataElementPool& pool = doc.GetServices().pool;
    const RecordHold current = pool.Hold(m_readInto, kShownBits);
    if (!current)
        return false;
    // The next record goes into an element of its own, so that a failed read leaves the one shown as it is.
    RecordHold hold = pool.AllocateDataElement(kShownBits);
    if (!hold) {
        doc.LogLine("*** CANNOT FIND EMPTY DATA ELEMENT FOR DISK READ");
        return false;
    }
    const DisarmedScope disarmed(doc);
    CSeisData& record = *hold;
    {
        const auto lock = current->Lock();
        record.m_fileType = current->m_fileType;
        record.m_SegY = current->m_SegY;
        record.m_FileName = current->m_FileName;
    }
    const IoStatus status = ReadFromDisk(record, m_lastFile, {.crosswellSurvey = doc.Params().m_bCrosswellSurvey});
    if (status != kIoOk) {
        m_readNext = false;
        return Failed(doc, hold, fmt::sprintf("*** FILE NOT READ, %s: %s", m_lastFile, ReadFailureText(status)));
    }
    record.SetDataChanged(true);
    record.SetDataState(DataState::ReadFromDisk);
    Show(doc, hold.Index(), record.m_nFileNumber);
    return true;
}

bool RecordReading::ReadTapeRelative(CLogDoc& doc, int count)
{
    return ReadTape(
        doc,
        [count, crosswell = doc.Params().m_bCrosswellSurvey](TapeDriveSet& tapes, CSeisData& record) {
            return tapes.ReadTapeFileRelative(record, count, {.crosswellSurvey = crosswell});
        },
        "*** TAPE FILE NOT READ");
}

bool RecordReading::ReadTapeByNumber(CLogDoc& doc, int fileNumber, bool rewindFirst)
{
    return ReadTape(
        doc,
        [=, crosswell = doc.Params().m_bCrosswellSurvey](TapeDriveSet& tapes, CSeisData& record) {
            return tapes.ReadTapeFileByNumber(record, fileNumber, rewindFirst, {.crosswellSurvey = crosswell});
        },
        fmt::sprintf("*** TAPE FILE %d NOT READ", fileNumber));
}

bool RecordReading::ReadTape(CLogDoc& doc, const std::function<IoStatus(TapeDriveSet&, CSeisData&)>& read,
                             const std::string& failure)
{
    TapeDriveSet* tapes = doc.GetServices().tapes;
    if (!tapes || HoldsUnsavedData(doc))
        return false;
    const DisarmedScope disarmed(doc);
    if (!MayDestroyFrozenChannels(doc))
        return false;
    const WaitCursor waiting;
    // What was written last must be closed on the tape before the tape moves back over it.
    if (tapes->WriteEndOfDataMarks() != kIoOk)
        PostMessageBox("UNABLE TO WRITE END OF DATA ON TAPE", BoxIcon::Warning);
    // The current record is held while the tape is read, so that it stays as it is when the read fails.
    const RecordHold shown = doc.GetServices().pool.Hold(doc.Params().m_iCurDataNdx, kShownBits);
    RecordHold hold = doc.GetServices().pool.AllocateDataElement(kShownBits);
    if (!hold) {
        doc.LogLine("*** CANNOT FIND EMPTY DATA ELEMENT FOR DISK READ");
        return false;
    }
    CSeisData& record = *hold;
    // The record read takes the settings of the one in memory, and its SEG-Y headers, until the tape says otherwise.
    const CSeisData* current = GetCurrentRecord(doc);
    if (current && !current->CopyTo(record))
        return false;
    m_readNext = false;
    const std::optional<FileType> type = FileTypeOf(tapes->SelectTapeToRead());
    if (!type) {
        ShowMessage(&doc.Frame(), "UNKNOW TAPE FORMAT");
        return false;
    }
    record.m_fileType = *type;
    if (*type == FileType::SegY)
        record.m_SegY.headersFollow = current && current->m_SegY.headersFollow;
    const IoStatus status = read(*tapes, record);
    if (status != kIoOk)
        return Failed(doc, hold, fmt::sprintf("%s: %s", failure, ReadFailureText(status)));
    record.SetDataChanged(true);
    record.SetDataState(DataState::ReadFromTape);
    Show(doc, hold.Index(), record.m_nFileNumber);
    return true;
}

void RecordReading::Show(CLogDoc& doc, int element, int fileNumber)
{
    doc.Params().m_iCurDataNdx = element;
    m_readInto = element;
    PostToFrame(FrameMsg::RecordReady{element, fileNumber});
    // The line of a record of file 0 is written with its status at once: a status for file 0 would be a line of its
    // own.
    if (fileNumber != 0)
        PostLogLine("READ\n", fileNumber);
    if (WindowMailboxes* windows = doc.GetServices().notices)
        for (const WindowKind kind : {WindowKind::Shot, WindowKind::Spectral})
            windows->Post(kind, doc.GetServices().pool, element, fileNumber);
    PlotNoiseLevels(doc, element);
    PostFrameCommand(CommandId::RedrawGeometry);
}

void AddRecordCommands(CommandTable& table)
{
    const auto reading = std::make_shared<RecordReading>();
    table.Add(CommandId::ReadDisk, [reading](CLogDoc& doc) { reading->ReadDiskFile(doc, false); })
        .Guard("CANNOT READ DISK FILE WHILE ACQUIRING OR BUSY");
    table.Add(CommandId::ReadDiskAndStack, [reading](CLogDoc& doc) { reading->ReadDiskFile(doc, true); })
        .Guard("CANNOT READ DISK FILE WHILE ACQUIRING OR BUSY")
        .EnabledWhen([](CLogDoc& doc) { return !doc.Params().IsMarine(); });
    table.Add(CommandId::ReadNextDiskRecord, [reading](CLogDoc& doc) { reading->ReadNextDiskFile(doc); })
        .TalksToBoards()
        .EnabledWhen([reading](CLogDoc&) { return reading->CanReadNext(); });

    // The drive counts files from the one read last: 0 is the next, -3 the one before, and a skip of n files is
    // n - 1 forward or -n - 2 back.
    const auto hasTapeDrives = [](CLogDoc& doc) { return doc.GetServices().tapes != nullptr; };
    const auto readRelative = [&](CommandId id, std::function<std::optional<int>(CLogDoc&)> position) {
        table
            .Add(id,
                 [reading, position](CLogDoc& doc) {
                     if (!TapeWithRecords(doc))
                         return;
                     if (const std::optional<int> count = position(doc))
                         reading->ReadTapeRelative(doc, *count);
                 })
            .TalksToBoards()
            .EnabledWhen(hasTapeDrives);
    };
    const auto askSkip = [](CLogDoc& doc) {
        int count = doc.Params().m_nTapeSkip;
        bool rewind = false;
        if (!Accepted(CTapeSkipDlg(CTapeSkipDlg::Mode::SkipFiles, count, rewind, &doc.Frame())))
            return false;
        doc.Params().m_nTapeSkip = count;
        return true;
    };
    readRelative(CommandId::ReadTapeNext, [](CLogDoc&) { return std::optional{0}; });
    readRelative(CommandId::ReadTapePrevious, [](CLogDoc&) { return std::optional{-3}; });
    readRelative(CommandId::ReadTapeSkipForward, [askSkip](CLogDoc& doc) {
        return askSkip(doc) ? std::optional{doc.Params().m_nTapeSkip - 1} : std::nullopt;
    });
    readRelative(CommandId::ReadTapeSkipBackward, [askSkip](CLogDoc& doc) {
        return askSkip(doc) ? std::optional{-doc.Params().m_nTapeSkip - 2} : std::nullopt;
    });
    table
        .Add(CommandId::ReadTapeFile,
             [reading](CLogDoc& doc) {
                 if (!TapeWithRecords(doc))
                     return;
                 // The file written last is offered.
                 int number = doc.Params().m_nNextFileNum - doc.Params().m_nFileIncr;
                 bool rewind = false;
                 if (Accepted(CTapeSkipDlg(CTapeSkipDlg::Mode::ReadFileNumber, number, rewind, &doc.Frame())))
                     reading->ReadTapeByNumber(doc, number, rewind);
             })
        .TalksToBoards()
        .EnabledWhen(hasTapeDrives);
    table
        .Add(CommandId::EjectTape,
             [](CLogDoc& doc) {
                 if (ShowMessage(&doc.Frame(), "About to eject tape, continue?",
                                 {BoxButtons::YesNo, BoxIcon::Warning}) == BoxAnswer::Yes)
                     doc.GetServices().tapes->EjectTapes(false);
             })
        .EnabledWhen([](CLogDoc& doc) {
            const TapeDriveSet* tapes = doc.GetServices().tapes;
            return tapes && tapes->HasSelection();
        });
}
