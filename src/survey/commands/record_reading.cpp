#include "survey/commands/record_reading.h"

#include "core/file_helpers.h"
#include "core/frame_messages.h"
#include "core/messages.h"
#include "dialogs/storage/drive_config_dlg.h"
#include "model/params/params.h"
#include "network/acquisition/delivery/window_mailboxes.h"
#include "platform/drives.h"
#include "processing/processing_block.h"
#include "storage/formats/record_files.h"
#include "survey/commands/geometry_log.h"
#include "survey/commands/setting_sequence.h"
#include "survey/commands/topics.h"
#include "survey/current_record.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "widgets/message_dialog.h"
#include "widgets/wait_cursor.h"

#include <QFileDialog>
#include <algorithm>
#include <charconv>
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
    std::string extension = GetPathExtension(path);
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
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

// The tape commands ask first: a blank tape has nothing to read, and a skip or a file number may be cancelled.
bool HasRecordsOnTape(CLogDoc& doc)
{
    if (doc.GetServices().tapes->TapeFormat() != RecordTapes::Format::New)
        return true;
    ShowMessage(&doc.Frame(), "IT IS A NEW TAPE");
    return false;
}

std::optional<int> AskSkipCount(CLogDoc& doc)
{
    int count = doc.Params().m_nTapeSkip;
    bool rewindFirst = false;
    if (!CTapeSkipDlg(CTapeSkipDlg::Mode::SkipFiles, count, rewindFirst, &doc.Frame()).DoModal())
        return std::nullopt;
    doc.Params().m_nTapeSkip = count;
    return count;
}

} // namespace

bool RecordReading::MayReplaceMemory(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    const DataState state = GetCurrentDataState(doc);
    if (state == DataState::Unsaved || (state == DataState::MemoryClear && p.m_iStackCount > 0)) {
        ShowMessage(&doc.Frame(), "SAVE OR CLEAR UNSAVED DATA BEFORE READING IN FILE");
        return false;
    }
    if (!p.IsAnyChannelFrozen())
        return true;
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
    if (!MayReplaceMemory(doc))
        return false;
    const DisarmedScope disarmed(doc);
    QStringList filters;
    for (const FileKind& kind : kFileKinds)
        filters << kind.filter;
    const int first = m_filter >= 0 ? m_filter : static_cast<int>(doc.Params().m_fileType);
    QFileDialog dialog(&doc.Frame(), "Open");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.resize(780, 460); // room for the size and date of each file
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
    // The stack target keeps its element, and becomes current again when the stacking fails. It is held while the
    // file is read, so that the read cannot go into it.
    const int previous = p.m_iCurDataNdx;
    const RecordHold target = stack ? pool.Hold(previous, kShownBits) : RecordHold();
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
        doc.LogLine("*** ERROR WHILE READING %s    %x FROM DISK", path, status);
        m_readNext = false;
    } else if (target && record.StackRecord(*target) < ProcessResult::Refused) {
        ShowMessage(&doc.Frame(), "STACKING ABORTED- INVALID PARAMETERS");
        p.m_iCurDataNdx = previous;
        return false;
    }
    record.SetDataChanged(true);
    record.SetDataState(DataState::ReadFromDisk);
    Show(doc, hold.Index(), fileNumber);
    return status == kIoOk;
}

bool RecordReading::ReadNextDiskFile(CLogDoc& doc)
{
    if (!m_readNext || m_readInto != doc.Params().m_iCurDataNdx)
        return false;
    const RecordHold hold = doc.GetServices().pool.Hold(m_readInto, kShownBits);
    if (!hold)
        return false;
    const DisarmedScope disarmed(doc);
    CSeisData& record = *hold;
    const IoStatus status = ReadFromDisk(record, m_lastFile, {.crosswellSurvey = doc.Params().m_bCrosswellSurvey});
    if (status != kIoOk) {
        doc.LogLine("*** ERROR WHILE READING %s    %x FROM DISK", m_lastFile, status);
        m_readNext = false;
    }
    record.SetDataChanged(true);
    record.SetDataState(DataState::ReadFromDisk);
    Show(doc, hold.Index(), record.m_nFileNumber);
    return status == kIoOk;
}

bool RecordReading::ReadTapeRelative(CLogDoc& doc, int position)
{
    return ReadTape(doc, std::nullopt, position);
}

bool RecordReading::ReadTapeByNumber(CLogDoc& doc, int fileNumber, bool rewindFirst)
{
    return ReadTape(doc, TapeFile{fileNumber, rewindFirst}, 0);
}

bool RecordReading::ReadTape(CLogDoc& doc, std::optional<TapeFile> file, int position)
{
    RecordTapes* tapes = doc.GetServices().tapes;
    if (!tapes || !MayReplaceMemory(doc))
        return false;
    const DisarmedScope disarmed(doc);
    const WaitCursor wait;
    tapes->WriteEndOfDataMarks();
    CParams& p = doc.Params();
    DataElementPool& pool = doc.GetServices().pool;
    RecordHold hold = pool.AllocateDataElement(kShownBits);
    if (!hold) {
        doc.LogLine("*** CANNOT FIND EMPTY DATA ELEMENT FOR DISK READ");
        return false;
    }
    // The record read takes the settings of the current one, which the file then overwrites.
    CSeisData& record = *hold;
    bool segYHeaders = false;
    if (const CSeisData* current = pool.Find(p.m_iCurDataNdx)) {
        current->CopyTo(record);
        segYHeaders = current->m_SegY.headersFollow;
    }
    m_readNext = false;
    switch (tapes->TapeFormat()) {
    case RecordTapes::Format::Seg2: record.m_fileType = FileType::Seg2; break;
    case RecordTapes::Format::SegD: record.m_fileType = FileType::SegD; break;
    case RecordTapes::Format::SegY:
        record.m_fileType = FileType::SegY;
        record.m_SegY.headersFollow = segYHeaders;
        break;
    case RecordTapes::Format::New: ShowMessage(&doc.Frame(), "UNKNOW TAPE FORMAT"); return false;
    }
    const std::uint32_t status =
        file ? tapes->ReadByNumber(record, file->number, file->rewindFirst, p.m_bCrosswellSurvey)
             : tapes->ReadRelative(record, position, p.m_bCrosswellSurvey);
    if (status != kIoOk) {
        if (file)
            doc.LogLine("*** ERROR WHILE READING FILE %d    %x FROM TAPE", file->number, status);
        else
            doc.LogLine("*** ERROR WHILE READING FILE    %x FROM TAPE", status);
    }
    record.SetDataChanged(true);
    record.SetDataState(DataState::ReadFromTape);
    Show(doc, hold.Index(), record.m_nFileNumber);
    return status == kIoOk;
}

void RecordReading::Show(CLogDoc& doc, int element, int fileNumber)
{
    doc.Params().m_iCurDataNdx = element;
    m_readInto = element;
    PostToFrame(FrameMsg::RecordReady{element, fileNumber});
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

    const auto hasTapes = [](CLogDoc& doc) { return doc.GetServices().tapes != nullptr; };
    const auto relative = [reading](int (*position)(CLogDoc&, int skip), bool asksCount) {
        return [reading, position, asksCount](CLogDoc& doc) {
            if (!HasRecordsOnTape(doc))
                return;
            const std::optional<int> skip = asksCount ? AskSkipCount(doc) : std::optional<int>(0);
            if (skip)
                reading->ReadTapeRelative(doc, position(doc, *skip));
        };
    };
    table.Add(CommandId::ReadTapeNext, relative([](CLogDoc&, int) { return 0; }, false))
        .TalksToBoards()
        .EnabledWhen(hasTapes);
    table.Add(CommandId::ReadTapePrevious, relative([](CLogDoc&, int) { return -3; }, false))
        .TalksToBoards()
        .EnabledWhen(hasTapes);
    table.Add(CommandId::ReadTapeSkipForward, relative([](CLogDoc&, int skip) { return skip - 1; }, true))
        .TalksToBoards()
        .EnabledWhen(hasTapes);
    table.Add(CommandId::ReadTapeSkipBackward, relative([](CLogDoc&, int skip) { return -skip - 2; }, true))
        .TalksToBoards()
        .EnabledWhen(hasTapes);
    table
        .Add(CommandId::ReadTapeFile,
             [reading](CLogDoc& doc) {
                 if (!HasRecordsOnTape(doc))
                     return;
                 int fileNumber = std::max(doc.Params().m_nNextFileNum - 1, 1);
                 bool rewindFirst = false;
                 if (CTapeSkipDlg(CTapeSkipDlg::Mode::ReadFileNumber, fileNumber, rewindFirst, &doc.Frame()).DoModal())
                     reading->ReadTapeByNumber(doc, fileNumber, rewindFirst);
             })
        .TalksToBoards()
        .EnabledWhen(hasTapes);
    table.Add(CommandId::ReadNextDiskRecord, [reading](CLogDoc& doc) { reading->ReadNextDiskFile(doc); })
        .TalksToBoards()
        .EnabledWhen([reading](CLogDoc&) { return reading->CanReadNext(); });
}
