#include "storage/media/tape_drive.h"

#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/live_params.h"
#include "storage/formats/record_files.h"

#include <fmt/printf.h>

namespace {

using Field = TapeStatusField;

constexpr auto kBusyEjectWait = std::chrono::milliseconds(4000);

// The format of the open survey's records; none while no survey is open. Until a survey names its log, the parameter
// set is the start-up defaults', whose file type says nothing of the tapes that the crew loads.
std::optional<TapeFormat> SurveyFormat(const CParams& params)
{
    if (params.m_LogFileName.empty())
        return std::nullopt;
    return TapeFormatOf(params.m_fileType);
}

} // namespace

std::string_view StateText(TapeState state)
{
    static constexpr std::array<std::string_view, 7> kTexts{"VACANT", "EMPTY",  "REWINDING", "EJECTED",
                                                            "READY",  "ACTIVE", "READING"};
    return kTexts.at(static_cast<std::size_t>(state));
}

CTapeDrive::CTapeDrive(TapeSlotConfig config, std::unique_ptr<CScsiDevice> device, LiveParams& params,
                       const CInitInfo& system, std::atomic<std::int64_t>& lastFileOnAnyDrive)
    : m_config(config), m_device(std::move(device)), m_params(params), m_system(system),
      m_lastFileOnAnyDrive(lastFileOnAnyDrive), m_capacity(config.capacityBlocks)
{}

CTapeDrive::~CTapeDrive()
{
    // A running eject is let finish: a tape half unloaded helps nobody.
    if (m_eject.joinable())
        m_eject.join();
}

void CTapeDrive::Post(int field, std::string text, int number) const
{
    PostToFrame(FrameMsg::TapeStatus{static_cast<Field>(field), m_config.row, std::move(text), number});
}

std::string CTapeDrive::Scid(const char* withId, const char* without) const
{
    return m_config.dualOption ? fmt::sprintf(withId, m_config.scsiId) : std::string(without);
}

void CTapeDrive::SetState(TapeState state)
{
    m_state = state;
    Post(static_cast<int>(Field::DriveState), std::string(StateText(state)));
}

void CTapeDrive::Init()
{
    if (!m_device || m_config.scsiId < 0) {
        SetState(TapeState::Vacant);
        return;
    }
    m_state = TapeState::Empty;
    m_format = TapeFormat::New;
    Post(static_cast<int>(Field::DriveName), fmt::sprintf("Tape %d", m_config.scsiId));
    if (PrepareTape())
        m_state = TapeState::Ready;
    SetState(m_state);
}

bool CTapeDrive::PrepareTape()
{
    if (m_preparing.exchange(true))
        return false;
    const bool answered = PrepareLocked();
    m_preparing = false;
    return answered;
}

IoStatus CTapeDrive::TestNewTapeReady()
{
    constexpr IoStatus kUnitAttention = 6;
    const IoStatus status = m_device->TestUnitReady();
    return (status >> 24 & 0x0F) == kUnitAttention ? m_device->TestUnitReady() : status;
}

bool CTapeDrive::PrepareLocked()
{
    Lock lock(m_lock);
    if (TestNewTapeReady() != kIoOk) {
        ClearStatusRow();
        UpdateFilesLeft();
        return false;
    }
    if (!m_modeSelectDone) {
        const IoStatus status = m_device->ModeSelect(kTapeModeParameters);
        if (status != kIoOk)
            PostMessageBoxFmt(BoxIcon::Warning, "Error %x from Mode Select on Adapter %d SCSI Id %d", status,
                              m_config.adapter, m_config.scsiId);
        m_modeSelectDone = true;
    }
    // Every tape that is loaded starts its own account.
    m_remaining = m_capacity.load();
    m_used = 0;
    m_lastFileBlocks = 0;
    m_lastMotionWasWrite = false;
    m_device->ForgetTape();
    m_format = TapeFormat::New;

    if (m_system.m_Tape.m_bCheckTapes) {
        if (m_device->Rewind() != kIoOk) {
            PostMessageBoxFmt(BoxIcon::Error, "CANNOT REWIND TAPE (Scid %d) FOR BLANK CHECK", m_config.scsiId);
            return false;
        }
        const IoStatus probe = m_device->TapeSpace(TapeDevice::SpaceCode::Blocks, 1);
        if (IsBlankCheck(probe)) {
            // Back to the start, so that the first file begins there and a SEG-Y reel needs no mark before it.
            m_device->Rewind();
        } else if (!SurveyFormat(*m_params.Snapshot())) {
            // Whether to append is asked once a survey is open, so that a tape of another type than the survey's
            // records is refused before it is appended to. Until then the tape stays as it is, and is looked at again.
            return false;
        } else {
            lock.unlock(); // the status polls of the other drives go on while the operator thinks
            const BoxAnswer answer = SendMessageBoxFmt(
                {BoxButtons::YesNoCancel, BoxIcon::Question, BoxDefault::Second},
                "Tape in drive %d is not blank. Do you wish to overwrite it?\nAnswer YES to OVERWRITE, NO to APPEND, "
                "and CANCEL to UNLOAD tape",
                m_config.scsiId);
            lock.lock();
            if (answer == BoxAnswer::None)
                return false; // nobody to ask yet: the tape stays as it is, and is looked at again
            if (answer == BoxAnswer::Yes)
                m_device->Rewind();
            else if (answer == BoxAnswer::No)
                PrepareAppend();
            else
                Unload();
        }
    }
    ClearStatusRow();
    return true;
}

void CTapeDrive::PrepareAppend()
{
    m_device->Rewind();
    IoStatus status = kIoOk;
    const std::optional<TapeFormat> first = ClassifyFirstBlock(*m_device, status);
    if (!first) {
        const std::string text = m_device->GetErrorText();
        Unload();
        SendMessageBox(text, BoxIcon::Error);
        return;
    }
    const TapeFormat format = *first;

    if (SurveyFormat(*m_params.Snapshot()) != format) {
        RefuseMixedTape(format);
        return;
    }
    m_device->Rewind();
    PostMessageBoxFmt(BoxIcon::Information, "APPEND TO %s TAPE (Scid %d)", TapeFormatName(format), m_config.scsiId);
    m_format = format;
    if (FindEndOfData() != kIoOk) {
        Unload();
        PostMessageBoxFmt(BoxIcon::Error, "UNABLE TO FIND END OF DATA, USE ANOTHER TAPE (Scid %d)", m_config.scsiId);
        return;
    }
}

void CTapeDrive::RefuseMixedTape(TapeFormat format)
{
    Unload();
    PostMessageBoxFmt(BoxIcon::Error, "UNABLE TO MIX FILE TYPES ON ONE TAPE. \nTAPE (Scid %d) CONTAINS %s DATA.",
                      m_config.scsiId, TapeFormatName(format));
}

void CTapeDrive::Unload()
{
    // A drive that will not unload keeps the tape, which the operator sees; its state is New either way.
    static_cast<void>(m_device->Unload());
    m_format = TapeFormat::New;
    m_lastMotionWasWrite = false;
}

bool CTapeDrive::PromptForTape(const std::function<void(const std::string&)>& statusLine)
{
    constexpr int kReadyTries = 60;
    const auto show = [&](const std::string& text) {
        if (statusLine)
            statusLine(text);
    };
    Lock lock(m_lock);
    if (TestNewTapeReady() != kIoOk || m_device->Rewind() != kIoOk)
        return false;
    m_preparing = true;
    m_used = 0;
    m_remaining = m_capacity.load();
    m_lastFileBlocks = 0;
    m_lastMotionWasWrite = false;
    m_format = TapeFormat::New;
    m_device->ForgetTape();
    const bool blank = IsBlankCheck(m_device->TapeSpace(TapeDevice::SpaceCode::Blocks, 1));
    bool unloaded = false;
    if (blank) {
        m_device->Rewind();
    } else {
        lock.unlock();
        const bool overwrite = SendMessageBoxFmt({BoxButtons::YesNo, BoxIcon::Question},
                                                 "Tape in drive %d is not blank. Do you wish to overwrite it?",
                                                 m_config.scsiId) == BoxAnswer::Yes;
        lock.lock();
        show(overwrite ? "Rewinding tape, please wait..." : "Unloading tape, please wait...");
        if (overwrite) {
            m_device->Rewind();
        } else {
            Unload();
            unloaded = true;
        }
    }
    ClearStatusRow();
    if (m_label >= 0)
        Post(static_cast<int>(Field::DriveLabel), fmt::sprintf("%d", m_label.load()));
    if (unloaded) {
        lock.unlock();
        SendMessageBox("Please insert a new tape.  Press OK when done.");
        lock.lock();
    }

    show(Scid("Waiting for tape drive (Scsi %d) ready...", "Waiting for tape drive ready..."));
    for (int attempt = 0; attempt < kReadyTries; ++attempt) {
        if (TestNewTapeReady() == kIoOk) {
            SetState(TapeState::Active);
            m_preparing = false;
            return true;
        }
        Clock::Sleep(1s);
    }
    m_preparing = false;
    lock.unlock();
    SendMessageBox(
        Scid("Time out while waiting for tape drive (Scid %d) ready", "Time out while waiting for tape drive ready"),
        BoxIcon::Error);
    return false;
}

bool CTapeDrive::PollStatus()
{
    const TapeState before = m_state;
    switch (before) {
    case TapeState::Vacant: return false;
    case TapeState::Empty:
    case TapeState::Ejected:
        if (PrepareTape())
            SetState(TapeState::Ready);
        break;
    case TapeState::Rewinding:
        if (!m_ejecting)
            SetState(TapeState::Ejected);
        break;
    case TapeState::Ready: {
        Lock lock(m_lock, std::try_to_lock);
        if (!lock)
            return false; // busy: it will be looked at again
        if (m_device->TestUnitReady() != kIoOk)
            SetState(TapeState::Empty);
        else {
            UpdateUsageBar();
            UpdateFilesLeft();
        }
        break;
    }
    case TapeState::Active:
    case TapeState::Reading: {
        Lock lock(m_lock, std::try_to_lock);
        if (!lock)
            return false; // a file is being written
        if (m_device->TestUnitReady() != kIoOk) {
            m_lastMotionWasWrite = false;
            SetState(TapeState::Ejected);
        }
        break;
    }
    }
    return m_state != before;
}

bool CTapeDrive::CheckReady()
{
    if (m_preparing)
        return false;
    const Lock lock(m_lock);
    const TapeState state = m_state;
    if (state != TapeState::Ready && state != TapeState::Active && state != TapeState::Reading)
        return false;
    if (m_device->TestUnitReady() != kIoOk)
        return false;
    SetState(state == TapeState::Reading ? TapeState::Reading : TapeState::Active);
    if (m_label >= 0)
        Post(static_cast<int>(Field::DriveLabel), fmt::sprintf("%d", m_label.load()));
    m_almostFullArmed = true;
    return true;
}

void CTapeDrive::SetLabel(int label)
{
    m_label = label;
    Post(static_cast<int>(Field::DriveLabel), fmt::sprintf("%d", label));
}

bool CTapeDrive::PrepareWrite(FileType type, IoStatus& failure)
{
    failure = kIoOk;
    const Lock lock(m_lock);
    const TapeState state = m_state;
    if (state == TapeState::Rewinding || state == TapeState::Ejected)
        return false;
    const TapeFormat format = m_format;
    if (format != TapeFormat::New && format != TapeFormatOf(type)) {
        // The files of a tape are read back in its one format: the record waits for another tape.
        PostMessageBoxFmt(BoxIcon::Error, "UNABLE TO MIX FILE TYPES ON ONE TAPE. \nTAPE (Scid %d) CONTAINS %s DATA.",
                          m_config.scsiId, TapeFormatName(format));
        LeaveWriting();
        SetState(TapeState::Rewinding);
        Unload();
        SetState(TapeState::Ejected);
        return false;
    }
    if (state == TapeState::Reading) {
        // The tape stands somewhere inside its data: the new file goes behind the last one, never over it.
        // A SEG-Y reel that this drive wrote last is continued there; any other gets a new reel behind it.
        if ((failure = FindEndOfData()) != kIoOk)
            return false;
        SetState(TapeState::Active);
    }
    if (m_state != TapeState::Active) {
        PostMessageBox(Scid("Error: Tape (Scid %d) reports it is not ready for writing",
                            "Error: Tape reports it is not ready for writing"),
                       BoxIcon::Error);
        return false;
    }
    return true;
}

TapeWrite CTapeDrive::WriteFile(const CSeisData& record, int fileNumber, bool startSegYFile, bool quiet)
{
    const Lock lock(m_lock);
    if (!quiet) {
        PostToFrame(FrameMsg::TapeStatus{Field::WriteFile, 0, fmt::sprintf("%d", fileNumber)});
        PostToFrame(FrameMsg::TapeStatus{Field::WriteProgress, 0, {}, 0});
    }
    if (m_format == TapeFormat::New)
        m_format = TapeFormatOf(record.m_fileType);

    WriteOptions options;
    options.startSegYFile = startSegYFile;
    if (!quiet)
        options.progress = [](int perMille) {
            PostToFrame(FrameMsg::TapeStatus{Field::WriteProgress, 0, {}, perMille});
        };
    TapeWrite write;
    m_lastMotionWasWrite = true;
    WriteResult result;
    try {
        result = WriteToTape(record, *m_device, fileNumber, options);
    } catch (const std::bad_alloc&) {
        result.status = ENOMEM;
    }
    // The drive keeps blocks in its buffer: a file counts as written only once they are on the tape.
    if (result.Ok())
        result.status = m_device->WriteFileMarks(0);
    write.status = result.status;
    write.bytes = result.bytes;
    write.end = result.Ok() ? TapeWrite::End::Written : TapeWrite::End::Failed;
    return write;
}

void CTapeDrive::UnloadAfterError(std::string_view errorLogText)
{
    const Lock lock(m_lock);
    PostErrorLogLine(errorLogText);
    SetState(TapeState::Rewinding);
    // Nothing more may go behind a broken file, so no end-of-data marks either.
    Unload();
    SetState(TapeState::Ejected);
}

void CTapeDrive::Account(std::int64_t bytes)
{
    const std::int64_t blocks = (bytes + kBlockBytes - 1) / kBlockBytes;
    m_lastFileBlocks = blocks;
    m_lastFileOnAnyDrive = blocks;
    m_remaining -= blocks;
    m_used += blocks;
    UpdateUsageBar();
    UpdateFilesLeft();

    if (m_almostFullArmed && m_remaining < 10 * blocks) {
        m_almostFullArmed = false;
        RaiseAlarmText(*m_params.Snapshot(), AlarmCode::TapeAlmostFull,
                       Scid("ALARM: Tape (Scid %d) almost full - other drive ready?",
                            "ALARM: Tape almost full - other drive ready?"));
    }
    if (m_remaining >= blocks)
        return;

    // No file is split over two tapes: this one is closed, and the next file goes to another.
    const Lock lock(m_lock);
    const int label = m_label;
    PostLogLine(m_config.dualOption ? fmt::sprintf("Tape %d (Scid %d) has been filled.\n", label, m_config.scsiId)
                                    : fmt::sprintf("Tape %d has been filled.\n", label));
    PostErrorLogMessage("Tape %d (Scid %d) has been filled. - rewinding", label, m_config.scsiId);
    m_device->WriteFileMarks(m_format == TapeFormat::SegY ? 2 : 1);
    m_lastMotionWasWrite = false;
    SetState(TapeState::Rewinding);
    Unload();
    SetState(TapeState::Ejected);
}

void CTapeDrive::LeaveWriting()
{
    if (m_lastMotionWasWrite && WriteEndOfDataMarks() != kIoOk)
        PostMessageBox(Scid("UNABLE TO WRITE END OF DATA ON TAPE (Scid %d)", "UNABLE TO WRITE END OF DATA ON TAPE"),
                       BoxIcon::Warning);
}

IoStatus CTapeDrive::Rewind()
{
    const Lock lock(m_lock);
    LeaveWriting();
    return m_device->Rewind();
}

IoStatus CTapeDrive::ReadFileRelative(CSeisData& record, int count, const ReadOptions& options)
{
    const Lock lock(m_lock);
    LeaveWriting();
    const IoStatus status = ::ReadTapeFileRelative(record, *m_device, count, options);
    SetState(TapeState::Reading);
    return status;
}

IoStatus CTapeDrive::ReadFileByNumber(CSeisData& record, int fileNumber, bool rewindFirst, const ReadOptions& options)
{
    const Lock lock(m_lock);
    LeaveWriting();
    const IoStatus status = ::ReadTapeFileByNumber(record, *m_device, fileNumber, rewindFirst, options);
    SetState(TapeState::Reading);
    return status;
}

IoStatus CTapeDrive::PositionToPreviousFile()
{
    const Lock lock(m_lock);
    LeaveWriting();
    IoStatus status = m_device->TapeSpace(TapeDevice::SpaceCode::FileMarks, -2);
    if (status == kIoOk)
        status = m_device->TapeSpace(TapeDevice::SpaceCode::FileMarks, 1);
    return status;
}

IoStatus CTapeDrive::SpaceBackOneFile()
{
    const Lock lock(m_lock);
    LeaveWriting();
    return m_device->TapeSpace(TapeDevice::SpaceCode::FileMarks, -1);
}

IoStatus CTapeDrive::BackOverLastFile()
{
    const Lock lock(m_lock);
    LeaveWriting();
    const bool segY = m_format == TapeFormat::SegY;
    // Spacing back into the start of the tape fails: the file was the first one there.
    if (m_device->TapeSpace(TapeDevice::SpaceCode::FileMarks, segY ? -1 : -2) != kIoOk)
        return m_device->Rewind();
    return segY ? kIoOk : m_device->TapeSpace(TapeDevice::SpaceCode::FileMarks, 1);
}

IoStatus CTapeDrive::SpaceFiles(int count)
{
    const Lock lock(m_lock);
    LeaveWriting();
    IoStatus status = m_device->TapeSpace(TapeDevice::SpaceCode::FileMarks, count + 1);
    if (count < 0 && status == kIoOk)
        status = m_device->TapeSpace(TapeDevice::SpaceCode::FileMarks, 1);
    // Moved inside its data, the tape is found at its end again before the next write, whether it was written on yet
    // or not.
    if (m_state == TapeState::Active || m_state == TapeState::Ready)
        SetState(TapeState::Reading);
    return status;
}

IoStatus CTapeDrive::FindEndOfData()
{
    const Lock lock(m_lock);
    m_lastMotionWasWrite = false;
    return ::FindEndOfData(*m_device, m_format);
}

IoStatus CTapeDrive::WriteEndOfDataMarks()
{
    const Lock lock(m_lock);
    if (!m_lastMotionWasWrite || m_format == TapeFormat::New)
        return kIoOk;
    m_lastMotionWasWrite = false;
    const int marks = m_format == TapeFormat::SegY ? 2 : 1;
    IoStatus status = m_device->WriteFileMarks(marks);
    status |= m_device->TapeSpace(TapeDevice::SpaceCode::FileMarks, -marks);
    // The SEG-Y writer's memory of the reel stays: the tape stands where the next record continues it.
    return status;
}

bool CTapeDrive::Eject()
{
    // A file being written holds the drive; it is given a few seconds to end.
    Lock lock(m_lock, std::defer_lock);
    const auto giveUp = Clock::Now() + kBusyEjectWait;
    while (!lock.try_lock() && Clock::Now() < giveUp)
        Clock::Sleep(20ms);
    if (!lock) {
        PostMessageBox(
            Scid("UNABLE TO EJECT TAPE (Scid %d), TAPE DRIVE IS BUSY", "UNABLE TO EJECT TAPE, TAPE DRIVE IS BUSY"),
            BoxIcon::Warning);
        return false;
    }
    const TapeState state = m_state;
    if (state != TapeState::Active && state != TapeState::Reading)
        return true;
    LeaveWriting();
    if (m_eject.joinable())
        m_eject.join();
    m_ejecting = true;
    SetState(TapeState::Rewinding);
    m_eject = std::jthread([this] {
        {
            const Lock unloading(m_lock);
            Unload();
        }
        m_ejecting = false;
        SetState(TapeState::Ejected);
    });
    return true;
}

bool CTapeDrive::WaitForEject(Clock::duration timeout)
{
    const auto deadline = Clock::Now() + timeout;
    while (m_ejecting) {
        if (Clock::Now() >= deadline)
            return false;
        Clock::Sleep(10ms);
    }
    return true;
}

void CTapeDrive::SetCapacity(std::int64_t blocks)
{
    m_capacity = blocks;
    m_remaining = blocks - m_used;
    UpdateUsageBar();
}

void CTapeDrive::UpdateUsageBar()
{
    const std::lock_guard row(m_rowLock);
    const std::int64_t capacity = m_capacity;
    const std::int64_t remaining = m_remaining;
    const int usage =
        capacity / 1000 == 0 || remaining > capacity
            ? 1000
            : static_cast<int>(std::clamp<std::int64_t>((capacity - remaining) / (capacity / 1000), 0, 1000));
    if (m_postedUsage.exchange(usage) == usage)
        return;
    m_rowShowsData = true;
    Post(static_cast<int>(Field::DriveUsage), {}, usage);
}

void CTapeDrive::UpdateFilesLeft()
{
    const std::lock_guard row(m_rowLock);
    const TapeState state = m_state;
    const std::int64_t size = m_lastFileBlocks > 0 ? m_lastFileBlocks.load() : m_lastFileOnAnyDrive.load();
    std::int64_t left = 0;
    if ((state == TapeState::Ready || state == TapeState::Active || state == TapeState::Reading) && m_remaining > 0 &&
        size > 0)
        left = m_remaining / size;
    if (m_postedFilesLeft.exchange(left) == left)
        return;
    Post(static_cast<int>(Field::FilesLeft), {}, static_cast<int>(std::min<std::int64_t>(left, INT32_MAX)));
}

void CTapeDrive::ClearStatusRow()
{
    const std::lock_guard row(m_rowLock);
    if (!m_rowShowsData.exchange(false))
        return;
    Post(static_cast<int>(Field::DriveLabel), "       ");
    Post(static_cast<int>(Field::DriveUsage), {}, 0);
    m_postedUsage = 0;
}
