#include "tape/transfer/file_transfer.h"

#include "core/operator/messages.h"
#include "platform/drives.h"
#include "platform/event.h"
#include "platform/file.h"
#include "platform/text.h"
#include "storage/formats/disk_names.h"
#include "storage/formats/record_files.h"
#include "storage/formats/tape_position.h"
#include "tape/document/record_io.h"
#include "tape/drives/tape_manager.h"
#include "tape/transfer/destination_tape.h"
#include "tape/transfer/navigation_list.h"

#include <fmt/printf.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kLongestTapeBlock = 65534;
constexpr int kShortestSegDIntervalNs = 62'500;
constexpr auto kReadyPoll = std::chrono::milliseconds(500);

std::string FolderFile(const std::string& folder, const std::string& name)
{
    const bool separated = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    return separated ? folder + name : folder + "\\" + name;
}

// The SEG-D variant that the trace format names.
void SetSegDVariant(CSeisData& record, bool integerSamples)
{
    record.m_SegD.format = integerSamples ? 8048 : 8058;
    record.m_SegD.revision = integerSamples ? 0 : 1;
}

// A folder of the system's temporary files that lives as long as this object.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "HVNXXXXXX").string();
        if (!error && mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code error;
        if (!m_path.empty() && !std::filesystem::remove_all(m_path, error))
            PostMessageBox("CAN NOT REMOVE TEMPORARY FOLDER", BoxIcon::Error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool IsMade() const { return !m_path.empty(); }
    std::string Stored() const { return StoredPath(m_path); }

private:
    std::filesystem::path m_path;
};

} // namespace

std::string StopReason(IoStatus status)
{
    switch (status) {
    case ENOSPC: return "the disk is full";
    case kBadFormat: return "the file is not a whole record of its format";
    case kNoTraces: return "the record holds no traces";
    case kIntervalNotStated: return "the output format cannot state the record's sample interval";
    case kMissingFileMark: return "no file mark closes the record";
    default: break;
    }
    if (std::optional<std::string> words = TapeStatusWords(status))
        return std::move(*words);
    if (status < 1000)
        return std::generic_category().message(static_cast<int>(status));
    return fmt::sprintf("status %x", status);
}

// What decides whether two records fit one SEG-Y file.
struct FileTransfer::Summary {
    int traces = 0;
    int intervalNs = 0;
    int samples = 0;
    int sampleFormat = 0;
    bool metric = false;
    std::vector<int> channels;

    static Summary Of(const CSeisData& record)
    {
        Summary summary{record.m_nChannels,         record.m_nSampleIntervalNs, record.m_nSamples,
                        record.m_SegY.sampleFormat, record.m_bMetric,           {}};
        for (int trace = 0; trace < record.m_nChannels; ++trace)
            summary.channels.push_back(record.GetChannelNumber(trace));
        return summary;
    }
    bool operator==(const Summary&) const = default;
};

class TransferSource {
public:
    enum class Read { Record, End, Failed };

    virtual ~TransferSource() = default;
    virtual Read Next(CSeisData& record) = 0;
    // The record just read, as the progress names it.
    virtual std::string Name(const CSeisData& record) const = 0;
    // Where the last read failed, and why.
    virtual std::string Where() const = 0;
    virtual std::string Reason() const { return StopReason(m_failure); }

    // Whether the record just read begins a file of the source: SEG-Y files hold many records.
    bool m_beginsFile = true;
    // The source ended before its first record, as a blank tape does.
    bool m_blank = false;
    // Why the last read failed.
    IoStatus m_failure = kIoOk;
};

namespace {

class DiskSource : public TransferSource {
public:
    DiskSource(std::vector<SourceFile> files, FileType type) : m_files(std::move(files)), m_type(type) {}

    Read Next(CSeisData& record) override
    {
        const ReadOptions options = TapeReadOptions();
        for (;;) {
            if (m_inSegYFile) {
                const IoStatus status = ReadFromDisk(record, m_files[m_next - 1].path, options);
                if (status == kIoOk) {
                    m_beginsFile = false;
                    return Read::Record;
                }
                m_inSegYFile = false;
                if (status != kNoFurtherRecord) {
                    m_failure = status;
                    return Read::Failed;
                }
            }
            if (m_next >= m_files.size())
                return Read::End;
            const SourceFile& file = m_files[m_next++];
            record.m_fileType = m_type;
            record.m_SegY.headersFollow = true;
            record.m_SegY.readPosition = kSegYFirstRecordOffset;
            const IoStatus status = ReadFromDisk(record, file.path, options);
            if (status == kNoFurtherRecord)
                continue; // a SEG-Y file of headers alone
            if (status != kIoOk) {
                m_failure = status;
                return Read::Failed;
            }
            m_beginsFile = true;
            m_inSegYFile = m_type == FileType::SegY;
            // A SEG-2 file is numbered by its name alone.
            if (m_type == FileType::Seg2 && file.number >= 0)
                record.m_nFileNumber = file.number;
            return Read::Record;
        }
    }

    std::string Name(const CSeisData& record) const override
    {
        const std::string& name = m_files[m_next - 1].name;
        return m_type == FileType::SegY ? fmt::sprintf("%s (%d)", name, record.m_nFileNumber) : name;
    }
    std::string Where() const override { return m_next > 0 ? m_files[m_next - 1].name : std::string("the start"); }

private:
    std::vector<SourceFile> m_files;
    FileType m_type;
    std::size_t m_next = 0;
    bool m_inSegYFile = false;
};

class TapeSource : public TransferSource {
public:
    TapeSource(TapeDevice& tape, FileType type) : m_tape(tape), m_type(type) {}

    Read Next(CSeisData& record) override
    {
        ReadEvent last = ReadEvent::Done;
        bool tracesRead = false;
        record.m_fileType = m_type;
        ReadOptions options = TapeReadOptions([&](ReadEvent event, int) {
            last = event;
            tracesRead = tracesRead || event == ReadEvent::Progress;
        });
        // The end of the recorded data is the transfer's normal end, which it reports itself.
        options.endOfDataIsTheEnd = true;
        const IoStatus status = ReadTapeFileRelative(record, m_tape, 0, options);
        if (status != kIoOk) {
            m_failure = status;
            // A record that has begun and meets a mark or the end of the data was cut short, by a kill or a full
            // tape; a SEG-Y reel runs its records together, so its reader takes that for the end of the data.
            m_cutShort = IsEndOfData(status) && (tracesRead || last != ReadEvent::EndOfData);
            if (m_cutShort || !ReadOutcome{status, last}.AtEndOfData())
                return Read::Failed;
            m_blank = !m_lastRead;
            return Read::End;
        }
        m_beginsFile = m_previousEndedFile;
        m_previousEndedFile = m_type != FileType::SegY || record.m_SegY.headersFollow;
        m_lastRead = record.m_nFileNumber;
        return Read::Record;
    }

    std::string Name(const CSeisData& record) const override { return std::to_string(record.m_nFileNumber); }
    std::string Where() const override
    {
        return m_lastRead ? fmt::sprintf("the file after file %d", *m_lastRead) : std::string("the first file");
    }
    std::string Reason() const override { return m_cutShort ? CutShortReason(m_failure) : StopReason(m_failure); }

private:
    TapeDevice& m_tape;
    FileType m_type;
    bool m_previousEndedFile = true;
    bool m_cutShort = false;
    std::optional<int> m_lastRead;
};

} // namespace

class TransferDestination {
public:
    // Why the output is not all on the disk, the file that is not, and the records written that are not there.
    struct Unsynced {
        IoStatus status = kIoOk;
        std::string file;
        int records = 0;
    };

    virtual ~TransferDestination() = default;
    virtual WriteResult Write(const CSeisData& record, const WriteOptions& options) = 0;
    virtual bool IsTape() const { return false; }
    // False where the records are read and only listed.
    virtual bool HoldsRecords() const { return true; }
    // Puts what the writes left in the page cache on the disk, under the final names.
    virtual Unsynced Sync() { return {}; }
};

namespace {

class DiskDestination : public TransferDestination {
public:
    explicit DiskDestination(std::string folder) : m_folder(std::move(folder)) {}

    WriteResult Write(const CSeisData& record, const WriteOptions& options) override
    {
        // A SEG-Y file takes its records under its temporary name, out of sight, and gets its name at the end, once
        // it is whole on the disk: a cut at any moment leaves no torn record under a final name, and the next
        // transfer's leftover check names what it left aside. The file reaches the disk once rather than after every
        // record. SEG-2 and SEG-D files are whole and on the disk under their names as each write returns.
        WriteOptions aside = options;
        aside.segYAsideUntilNamed = true;
        WriteResult result = SaveToDisk(record, m_folder, record.m_nFileNumber, m_segY, aside);
        const bool segY = record.m_fileType == FileType::SegY;
        // The disk writes each record while the next is converted, which leaves little for the closing sync.
        if (result.Ok() && segY)
            File(RecordFolder::TemporaryPathOf(result.path), File::Mode::Read)
                .StartWriting(static_cast<std::uint64_t>(result.segYReadPosition),
                              static_cast<std::uint64_t>(result.bytes));
        if (result.Ok() && (m_written.empty() || m_written.back().file.path != result.path))
            m_written.push_back(
                {{result.path, result.title + std::string(FileExtension(record.m_fileType)), record.m_nFileNumber},
                 segY});
        if (result.Ok())
            ++m_written.back().records;
        // A file that could not be cut back to its whole records after a failed one stays aside, for the leftover
        // check, which finds where its records end.
        if (result.segYTorn)
            for (OutputFile& written : m_written)
                written.torn = written.torn || written.file.path == result.path;
        return result;
    }

    Unsynced Sync() override
    {
        Unsynced unsynced;
        std::vector<OutputFile*> named;
        for (OutputFile& written : m_written) {
            if (!written.aside)
                continue;
            if (written.torn || unsynced.status != kIoOk) {
                unsynced.records += written.records;
            } else if (const std::error_code error = NameSegYFileSetAside(written.file.path)) {
                unsynced = {static_cast<IoStatus>(error.value()), written.file.name,
                            unsynced.records + written.records};
            } else {
                written.aside = false;
                named.push_back(&written);
            }
        }
        // The names are not known to be on the disk, nor then the records under them.
        if (!named.empty() && !SyncFolder(ResolvePath(m_folder))) {
            const auto error = static_cast<IoStatus>(errno);
            if (unsynced.status == kIoOk)
                unsynced = {error, named.back()->file.name, unsynced.records};
            for (const OutputFile* file : named)
                unsynced.records += file->records;
        }
        return unsynced;
    }

    // The files written, in the order of their first record.
    std::vector<SourceFile> Written() const
    {
        std::vector<SourceFile> files;
        for (const OutputFile& written : m_written)
            files.push_back(written.file);
        return files;
    }

private:
    struct OutputFile {
        SourceFile file;
        bool aside = false; // a SEG-Y file still under its temporary name, to be named by Sync
        bool torn = false;  // and one that holds a torn record after its whole ones, which it keeps
        int records = 0;
    };

    std::string m_folder;
    SegYDiskState m_segY; // which file a SEG-Y reel goes on in, here
    std::vector<OutputFile> m_written;
};

class TapeDestination : public TransferDestination {
public:
    explicit TapeDestination(CScsiDevice& tape) : m_tape(tape) {}
    bool IsTape() const override { return true; }

    WriteResult Write(const CSeisData& record, const WriteOptions& options) override
    {
        WriteResult result = WriteToTape(record, m_tape, record.m_nFileNumber, options);
        if (!result.Ok())
            PostMessageBoxFmt(BoxIcon::Error, "ERROR WHILE WRITING FILE %d TO TAPE (Scid %d)\n%s", record.m_nFileNumber,
                              m_tape.Target(), m_tape.GetErrorText());
        return result;
    }

private:
    CScsiDevice& m_tape;
};

// Navigation only: the records are read, and only the list is written.
class NoDestination : public TransferDestination {
public:
    WriteResult Write(const CSeisData&, const WriteOptions&) override { return {}; }
    bool HoldsRecords() const override { return false; }
};

} // namespace

FileTransfer::FileTransfer(TransferRequest request, CTapeManager& drives, Event& stop, Hooks hooks)
    : m_request(std::move(request)), m_drives(drives), m_stop(stop), m_hooks(std::move(hooks)),
      m_record(std::make_unique<CSeisData>())
{
    // Short of memory, Create tells the operator and leaves the record empty.
    static_cast<void>(m_record->Create(16384, 120));
}

FileTransfer::~FileTransfer() = default;

bool FileTransfer::StartsSegYFile(const TransferSource& source)
{
    Summary now = Summary::Of(*m_record);
    const bool starts = m_request.input == FileType::SegY ? source.m_beginsFile || m_firstRecord
                                                          : m_firstRecord || !m_lastSummary || *m_lastSummary != now;
    m_lastSummary = std::make_unique<Summary>(std::move(now));
    return starts;
}

bool FileTransfer::ConfirmBlockSize(const CSeisData& record, FileType output)
{
    const int samples = record.m_nSamples;
    if (output == FileType::SegD && samples * 4 + 20 > kLongestTapeBlock)
        return SendMessageBox("Tape device does not support block size required.\nSEG-D traces will be truncated!\n\n"
                              "Press YES to continue or NO to abort",
                              {BoxButtons::YesNo, BoxIcon::Question}) == BoxAnswer::Yes;
    if (output == FileType::SegY && samples * 4 + 240 > kLongestTapeBlock)
        return SendMessageBox("Tape device does not support block size required.\nSEG-Y traces are truncated!",
                              {BoxButtons::YesNo, BoxIcon::Question}) == BoxAnswer::Yes;
    return true;
}

FileTransfer::LowInterval FileTransfer::DecideLowInterval()
{
    if (m_lowInterval != LowInterval::Ask)
        return m_lowInterval;
    if (SendMessageBox(
            "SEG D does not support sample rate less than 62.5 us.\n\nDo you want to skip record with invalid "
            "sample rate ?",
            {BoxButtons::YesNo, BoxIcon::Error}) == BoxAnswer::Yes)
        return m_lowInterval = LowInterval::Skip;
    // Such a record's base scan interval cannot be stated, and the SEG-D writer refuses to write it as 0: a file that
    // no reader could time. What is not skipped ends the transfer.
    PostMessageBox("Writing Seg D file has been aborted by user", BoxIcon::Warning);
    return m_lowInterval = LowInterval::Abort;
}

FileTransfer::Step FileTransfer::Copy(TransferSource& source, TransferDestination& destination, FileType output,
                                      bool convert)
{
    const bool listNavigation =
        !m_request.sourceIsTape && !m_request.destinationIsTape && m_request.input != FileType::SegY;
    NavigationList navigation;
    std::string listName;
    const auto listFailure = [&](const char* what) {
        return fmt::sprintf("the navigation list %s %s: %s", listName, what,
                            StopReason(static_cast<IoStatus>(navigation.Error().value())));
    };
    bool lacksLine = false;
    m_firstRecord = true;
    m_lastSummary.reset();
    Step ended = [&] {
        for (;;) {
            if (m_stop.IsSet())
                return Step::Cancelled;
            const TransferSource::Read read = source.Next(*m_record);
            if (read == TransferSource::Read::End) {
                m_sourceBlank = source.m_blank;
                return Step::End;
            }
            if (read == TransferSource::Read::Failed) {
                m_where = source.Where();
                m_reason = source.Reason();
                return Step::Stopped;
            }
            const std::string name = source.Name(*m_record);
            if (m_hooks.progress)
                m_hooks.progress(fmt::sprintf("Processing File %s...", name));
            // The list is there before the first record that it names, and is named after the first record read.
            if (listNavigation && listName.empty()) {
                listName = fmt::sprintf("%d.txt", m_record->m_nFileNumber);
                if (!navigation.Create(ResolvePath(FolderFile(m_request.destinationFolder, listName)))) {
                    m_where = name;
                    m_reason = listFailure("cannot be made");
                    return Step::Stopped;
                }
                m_listName = listName;
            }
            bool written = false;
            const Step step = WriteRecord(source, destination, output, convert, written);
            if (step == Step::Stopped)
                m_where = name;
            // The list names what the output holds: neither a record that was skipped nor one that could not be
            // written.
            if (listNavigation && written && !navigation.Add(*m_record)) {
                m_where = name;
                m_reason = listFailure("lacks its line");
                lacksLine = true;
                return Step::Stopped;
            }
            if (step != Step::Next)
                return step;
        }
    }();
    // What was written is on the disk before the operator is told that it was, also when the copy stopped early; and
    // before the list that names it, which a cut between them leaves for the leftover check to name.
    m_listed = navigation.Lines();
    const TransferDestination::Unsynced unsynced = destination.Sync();
    // What is not on the disk under its name was not transferred.
    m_files -= unsynced.records;
    // Then the list that names them stays unfinished too, for the leftover check.
    if (unsynced.status != kIoOk || unsynced.records > 0) {
        m_listUnnamed = "records that it names are not on the disk under their names";
        if (unsynced.status == kIoOk)
            return ended; // a file torn by a failed record, which stopped the transfer and said so
        if (ended == Step::Stopped) {
            m_reason += fmt::sprintf(", and %s is not on the disk: %s", unsynced.file, StopReason(unsynced.status));
        } else {
            m_where = unsynced.file;
            m_reason = StopReason(unsynced.status);
        }
        return Step::Stopped;
    }
    // A list that lacks the line of a record in the output stays unfinished, for the leftover check to give it that
    // line from the record; a list of records that are elsewhere names what it holds.
    if (lacksLine && destination.HoldsRecords()) {
        m_listUnnamed = "it lacks the line of " + m_where;
        return ended;
    }
    // The list is on the disk under its name before the operator is told that the transfer is, however it ended.
    if (navigation.IsOpen() && !navigation.Close()) {
        m_listUnnamed = StopReason(static_cast<IoStatus>(navigation.Error().value()));
        if (ended == Step::Stopped) {
            m_reason += ", and " + listFailure("is not on the disk");
        } else {
            m_where = "the navigation list " + listName;
            m_reason = StopReason(static_cast<IoStatus>(navigation.Error().value()));
            ended = Step::Stopped;
        }
    }
    return ended;
}

FileTransfer::Step FileTransfer::WriteRecord(const TransferSource& source, TransferDestination& destination,
                                             FileType output, bool convert, bool& written)
{
    CSeisData& record = *m_record;
    if (destination.IsTape() && m_firstRecord && !ConfirmBlockSize(record, output))
        return Step::Cancelled;
    if (output == FileType::SegD && record.m_nSampleIntervalNs < kShortestSegDIntervalNs) {
        const LowInterval decision = DecideLowInterval();
        if (decision == LowInterval::Abort)
            return Step::Cancelled;
        if (decision == LowInterval::Skip)
            return Step::Next;
    }

    // The record is written as the output format, and is the source's again for the next read.
    const SegDSettings segD = record.m_SegD;
    const SegYSettings segY = record.m_SegY;
    bool startsFile = false;
    if (output == FileType::SegY) {
        startsFile = StartsSegYFile(source);
        if (startsFile)
            m_segYReel = std::to_string(record.m_nFileNumber);
        record.m_SegY.newFile = startsFile;
        record.m_SegY.reelName = m_segYReel;
    }
    m_firstRecord = false;
    record.m_fileType = output;
    if (output == FileType::SegD && convert)
        SetSegDVariant(record, m_request.integerSamples);
    const bool integer = convert && m_request.integerSamples;
    const WriteResult result = destination.Write(record, TapeWriteOptions(integer, startsFile));
    record.m_fileType = m_request.input;
    record.m_SegD = segD;
    record.m_SegY = segY;
    if (!result.Ok()) {
        m_reason = StopReason(result.status);
        return Step::Stopped;
    }
    written = true;
    if (destination.HoldsRecords())
        ++m_files;
    return Step::Next;
}

FileTransfer::Step FileTransfer::CopyOneDrive(CTapeDrv& drive)
{
    const TemporaryFolder folder;
    if (!folder.IsMade()) {
        PostMessageBox("Can not create temporary  folder.", BoxIcon::Error);
        m_where = "the start";
        return Step::Stopped;
    }
    // The source tape's files go to the disk as they are, then onto the second tape in their order.
    TapeSource fromTape(drive.Device(), m_request.input);
    DiskDestination toFolder(folder.Stored());
    const Step read = Copy(fromTape, toFolder, m_request.input, false);
    // A blank source tape leaves nothing to copy, and no destination tape to ask for.
    if (read != Step::End || m_sourceBlank)
        return read;
    m_files = 0;

    if (m_hooks.progress)
        m_hooks.progress("Unloading source tape...");
    // A source tape that stays in is seen when the operator is asked for the other one.
    static_cast<void>(drive.Device().Unload());
    if (SendMessageBox("Insert destination tape for copying, press OK when done.", {BoxButtons::OkCancel}) !=
        BoxAnswer::Ok)
        return Step::Cancelled;
    if (m_hooks.progress)
        m_hooks.progress("Waiting for tape drive ready...");
    while (drive.Device().TestUnitReady() != kIoOk)
        if (m_stop.Wait(kReadyPoll))
            return Step::Cancelled;
    if (!PrepareDestinationTape(drive, TapeFormatOf(m_request.output))) {
        m_where = "the destination tape";
        return Step::Stopped;
    }
    m_destinationTapeReady = true;

    DiskSource fromFolder(toFolder.Written(), m_request.input);
    TapeDestination toTape(drive.Device());
    return Copy(fromFolder, toTape, m_request.output, true);
}

TransferEnd FileTransfer::Run()
{
    const TransferRequest& request = m_request;
    CTapeDrv* source = request.sourceIsTape ? m_drives.Drive(request.sourceDrive) : nullptr;
    CTapeDrv* destination = request.destinationIsTape ? m_drives.Drive(request.destinationDrive) : nullptr;
    if ((request.sourceIsTape && !source) || (request.destinationIsTape && !destination)) {
        m_where = "the start";
        return Finish(Step::Stopped);
    }
    if (request.IsOneDriveCopy())
        return Finish(CopyOneDrive(*source));

    std::unique_ptr<TransferSource> from;
    if (source) {
        from = std::make_unique<TapeSource>(source->Device(), request.input);
    } else {
        // A folder listed short would end COMPLETE without the files that it did not show.
        SourceFiles files = ListSourceFiles(request.sourceFolder, request.input, request.firstFile, request.lastFile);
        if (files.error) {
            m_where = request.sourceFolder;
            m_reason = "the folder cannot be read: " + StopReason(static_cast<IoStatus>(files.error.value()));
            return Finish(Step::Stopped);
        }
        from = std::make_unique<DiskSource>(std::move(files.files), request.input);
    }
    std::unique_ptr<TransferDestination> to;
    if (destination) {
        to = std::make_unique<TapeDestination>(destination->Device());
        m_destinationTapeReady = true;
    } else if (request.navigationOnly) {
        to = std::make_unique<NoDestination>();
    } else {
        to = std::make_unique<DiskDestination>(request.destinationFolder);
    }
    return Finish(Copy(*from, *to, request.output, true));
}

TransferEnd FileTransfer::Finish(Step step)
{
    // The data on a tape that this transfer prepared ends with two marks: SEG-2 and SEG-D files end with their own.
    if (m_destinationTapeReady) {
        CTapeDrv* tape = m_drives.Drive(m_request.destinationDrive);
        const int marks = m_request.output == FileType::SegY ? 2 : 1;
        if (tape && tape->Device().WriteFileMarks(marks) != kIoOk)
            PostMessageBoxFmt(BoxIcon::Error, "UNABLE TO WRITE FILE MARK AT END OF DATA (Scid %d)",
                              tape->Device().Target());
    }
    TransferEnd end;
    end.files = m_files;
    end.listed = m_listed;
    // What the output holds: its record files, or the list's lines where only a list is written; a list that is not
    // under its name holds nothing that a reader of lists would find.
    std::string held = fmt::sprintf("%d files transferred.", m_files);
    if (m_request.navigationOnly && !m_listName.empty())
        held = m_listUnnamed ? fmt::sprintf("The navigation list %s was not named: %s.", m_listName, *m_listUnnamed)
                             : fmt::sprintf("%d records listed in %s.", m_listed, m_listName);
    switch (step) {
    case Step::Next:
    case Step::End:
        end.kind = TransferEnd::Kind::Complete;
        end.text = m_sourceBlank ? "FILE TRANSFER COMPLETE!\nTHE SOURCE TAPE IS BLANK.\n" + held
                                 : "FILE TRANSFER COMPLETE!\n" + held;
        break;
    case Step::Cancelled:
        end.kind = TransferEnd::Kind::Cancelled;
        end.text = "FILE TRANSFER ABORTED BY USER!\n" + held;
        break;
    case Step::Stopped:
        end.kind = TransferEnd::Kind::Stopped;
        end.text = m_reason.empty() ? fmt::sprintf("FILE TRANSFER STOPPED AT %s.\n%s", m_where, held)
                                    : fmt::sprintf("FILE TRANSFER STOPPED AT %s: %s.\n%s", m_where, m_reason, held);
        break;
    }
    return end;
}
