#include "storage/media/tape_drive_set.h"

#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/live_params.h"
#include "platform/scsi.h"

#include <fmt/printf.h>

#include <thread>

namespace {

constexpr auto kEjectWait = std::chrono::milliseconds(900'000);

bool IsGone(TapeState state)
{
    return state == TapeState::Vacant || state == TapeState::Empty || state == TapeState::Ejected;
}

bool IsLeaving(TapeState state)
{
    return state == TapeState::Rewinding || state == TapeState::Ejected;
}

bool IsWritable(TapeState state)
{
    return state == TapeState::Ready || state == TapeState::Active || state == TapeState::Reading;
}

std::unique_ptr<CScsiDevice> OpenDevice(const std::vector<ScsiDeviceEntry>& devices, int adapter, int target)
{
    for (const ScsiDeviceEntry& entry : devices)
        if (entry.host == adapter && entry.target == target)
            if (auto transport = OpenScsiDevice(entry.path))
                return std::make_unique<CScsiDevice>(std::move(transport), adapter, target);
    return nullptr;
}

} // namespace

std::unique_ptr<TapeDriveSet> TapeDriveSet::Open(LiveParams& params, const CInitInfo& system)
{
    const TapeSettings& tape = system.m_Tape;
    if (system.m_bTapeDisabled || tape.m_nDrives < 1)
        return nullptr;
    const std::vector<ScsiDeviceEntry> devices = ListScsiDevices();
    std::array<std::unique_ptr<CScsiDevice>, kSlots> opened;
    for (int slot = 0; slot < std::min(tape.m_nDrives, kSlots); ++slot) {
        const TapeDriveSlot& configured = tape.m_Slots[static_cast<std::size_t>(slot)];
        if (configured.m_nScsiId < 0)
            continue;
        opened[static_cast<std::size_t>(slot)] = OpenDevice(devices, configured.m_nAdapter, configured.m_nScsiId);
        if (!opened[static_cast<std::size_t>(slot)])
            PostMessageBoxFmt(BoxIcon::Warning, "Unable to reach tape drive %d (SCSI id %d adapter %d)", slot + 1,
                              configured.m_nScsiId, configured.m_nAdapter);
    }
    return std::make_unique<TapeDriveSet>(std::move(opened), params, system);
}

TapeDriveSet::TapeDriveSet(std::array<std::unique_ptr<CScsiDevice>, kSlots> devices, LiveParams& params,
                           const CInitInfo& system)
    : m_params(params), m_system(system), m_dual(system.m_Tape.m_bDualTapeWriteEnabled)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        auto& device = devices[static_cast<std::size_t>(slot)];
        const TapeDriveSlot& configured = system.m_Tape.m_Slots[static_cast<std::size_t>(slot)];
        TapeSlotConfig config{.row = slot,
                              .adapter = device ? device->Adapter() : -1,
                              .scsiId = device ? device->Target() : -1,
                              .capacityBlocks = std::int64_t{configured.m_nDriveSize} * kBlocksPerMegabyte,
                              .dualOption = m_dual};
        m_drives[static_cast<std::size_t>(slot)] =
            std::make_unique<CTapeDrive>(config, std::move(device), params, system, m_lastFileOnAnyDrive);
    }
}

TapeDriveSet::~TapeDriveSet() = default;

void TapeDriveSet::Init()
{
    for (auto& drive : m_drives)
        drive->Init();
    TakeConfiguredCapacities();
}

void TapeDriveSet::TakeConfiguredCapacities()
{
    std::array<int, kSlots> megabytes{};
    std::ranges::transform(m_system.m_Tape.m_Slots, megabytes.begin(), &TapeDriveSlot::m_nDriveSize);
    SetTapeCapacities(megabytes);
}

bool TapeDriveSet::Usable(int slot) const
{
    return slot >= 0 && slot < kSlots && IsWritable(m_drives[static_cast<std::size_t>(slot)]->State());
}

// Any drive that was written on counts, the first slot too: a tape being changed there deserves the same delay.
bool TapeDriveSet::HaveWritten() const
{
    return m_lastUsed >= 0 && (!m_dual || m_lastUsedSecond >= 0);
}

bool TapeDriveSet::HasSelection() const
{
    return m_current >= 0 && (!m_dual || m_second >= 0);
}

CTapeDrive* TapeDriveSet::CurrentDrive() const
{
    const int slot = m_current;
    return slot >= 0 ? m_drives[static_cast<std::size_t>(slot)].get() : nullptr;
}

CTapeDrive* TapeDriveSet::DualDrive() const
{
    const int slot = m_second;
    return m_dual && slot >= 0 ? m_drives[static_cast<std::size_t>(slot)].get() : nullptr;
}

TapeState TapeDriveSet::GetDriveState() const
{
    const CTapeDrive* drive = CurrentDrive();
    return drive ? drive->State() : TapeState::Empty;
}

TapeFormat TapeDriveSet::GetTapeFormat() const
{
    const CTapeDrive* drive = CurrentDrive();
    return drive ? drive->Format() : TapeFormat::New;
}

int TapeDriveSet::FindTapeWithRecords() const
{
    const auto holdsRecords = [this](int slot) {
        return Usable(slot) && m_drives[static_cast<std::size_t>(slot)]->Format() != TapeFormat::New;
    };
    const int step = m_dual ? 2 : 1;
    for (int slot = 0; slot < kSlots; slot += step)
        if (holdsRecords(slot) && (!m_dual || Usable(slot + 1)))
            return slot;
    return -1;
}

TapeFormat TapeDriveSet::TapeFormatToRead() const
{
    if (HasSelection())
        return GetTapeFormat();
    const int slot = FindTapeWithRecords();
    return slot >= 0 ? m_drives[static_cast<std::size_t>(slot)]->Format() : TapeFormat::New;
}

TapeFormat TapeDriveSet::SelectTapeToRead()
{
    if (!HasSelection()) {
        const int slot = FindTapeWithRecords();
        if (slot < 0)
            return TapeFormat::New;
        m_chosenForReading = true;
        m_current = slot;
        m_second = m_dual ? slot + 1 : -1;
    }
    return GetTapeFormat();
}

void TapeDriveSet::Deselect()
{
    m_current = -1;
    m_second = -1;
    m_chosenForReading = false;
}

void TapeDriveSet::TakeNextLabel()
{
    m_chosenForReading = false;
    const ParamsSnapshot params = m_params.Snapshot();
    const int label = params->m_nTapeLabel;
    params->m_nTapeLabel = label + 1;
    if (CTapeDrive* drive = CurrentDrive())
        drive->SetLabel(label);
    if (CTapeDrive* drive = DualDrive())
        drive->SetLabel(label);
}

TapeDrives::Selection TapeDriveSet::SelectNextDrive()
{
    const int last = m_lastUsed;
    int candidate = last >= 0 && last < kSlots ? last : 0;
    for (int tries = 0; tries < kSlots; ++tries) {
        candidate %= kSlots;
        if (!Drive(candidate).CheckReady()) {
            candidate += m_dual ? 2 : 1;
            continue;
        }
        if (!m_dual) {
            m_current = m_lastUsed = candidate;
            TakeNextLabel();
            return Selection::NewTape;
        }
        const int partner = (candidate + 1) % kSlots;
        if (Drive(partner).CheckReady()) {
            m_current = m_lastUsed = candidate;
            m_second = m_lastUsedSecond = partner;
            TakeNextLabel();
            return Selection::NewTape;
        }
        candidate = partner + 1;
    }
    Deselect();
    return Selection::None;
}

bool TapeDriveSet::IsSelectionLeaving() const
{
    const CTapeDrive* first = CurrentDrive();
    const CTapeDrive* second = DualDrive();
    return (first && IsLeaving(first->State())) || (second && IsLeaving(second->State()));
}

bool TapeDriveSet::IsSelectionBack() const
{
    const auto back = [this](int slot) {
        if (slot < 0 || slot >= kSlots)
            return false;
        const TapeState state = m_drives[static_cast<std::size_t>(slot)]->State();
        return state == TapeState::Ready || state == TapeState::Active;
    };
    return back(m_lastUsed) && (!m_dual || back(m_lastUsedSecond));
}

TapeDrives::Selection TapeDriveSet::Recheck()
{
    if (!HasSelection())
        return Selection::None;
    if (CurrentDrive()->CheckReady() && (!m_dual || DualDrive()->CheckReady())) {
        TakeNextLabel();
        return Selection::NewTape;
    }
    Deselect();
    return Selection::None;
}

TapeDrives::Selection TapeDriveSet::CheckSelected()
{
    if (!HasSelection())
        return Selection::None;
    CTapeDrive* first = CurrentDrive();
    CTapeDrive* second = DualDrive();
    const bool wasReady = first->State() == TapeState::Ready || (second && second->State() == TapeState::Ready);
    if (!first->CheckReady() || (second && !second->CheckReady())) {
        Deselect();
        return Selection::None;
    }
    if (!wasReady && !m_chosenForReading)
        return Selection::Selected;
    // A tape that has just been prepared, or was only read so far, gets its own number.
    TakeNextLabel();
    return Selection::NewTape;
}

bool TapeDriveSet::WriteRecord(const CSeisData& record, int fileNumber, bool firstOnTape)
{
    CTapeDrive* first = CurrentDrive();
    CTapeDrive* second = DualDrive();
    if (!first || (m_dual && !second))
        return false;

    // Both drives of a pair stand at the end of their data before either writes, so that a failure leaves neither
    // tape with a file that the other lacks.
    for (CTapeDrive* drive : {first, second}) {
        IoStatus failure = kIoOk;
        if (drive && !drive->PrepareWrite(record.m_fileType, failure)) {
            if (failure != kIoOk)
                ReportWriteError(*drive, drive == first ? second : first, failure, fileNumber);
            return false;
        }
    }

    TapeWrite written, partnerWritten;
    if (second) {
        std::jthread partner([&] { partnerWritten = second->WriteFile(record, fileNumber, firstOnTape, true); });
        written = first->WriteFile(record, fileNumber, firstOnTape, false);
    } else {
        written = first->WriteFile(record, fileNumber, firstOnTape, false);
    }
    if (written.end == TapeWrite::End::Failed) {
        ReportWriteError(*first, second, written.status, fileNumber);
        return false;
    }
    if (second && partnerWritten.end == TapeWrite::End::Failed) {
        ReportWriteError(*second, first, partnerWritten.status, fileNumber);
        return false;
    }

    ++m_filesWritten;
    if (m_fileWritten)
        m_fileWritten();
    const int kilobytes = static_cast<int>((written.bytes + 999) / 1000);
    PostLogLine(
        second ? fmt::sprintf("%4d Kbytes SAVED to TAPE Lbl %d Scid %d&%d\n", kilobytes, first->Label(),
                              first->ScsiId(), second->ScsiId())
               : fmt::sprintf("%4d Kbytes SAVED to TAPE Lbl %d Scid %d\n", kilobytes, first->Label(), first->ScsiId()),
        fileNumber);
    first->Account(written.bytes);
    if (second)
        second->Account(partnerWritten.bytes);
    if (m_testRecordDone)
        m_testRecordDone();
    return true;
}

void TapeDriveSet::ReportWriteError(CTapeDrive& drive, CTapeDrive* partner, IoStatus status, int fileNumber)
{
    PostLogLine("", fileNumber); // the file's line stays without a status
    if (m_testRecordDone)
        m_testRecordDone();
    drive.UnloadAfterError(fmt::sprintf("Tape %d/%d has an error - rewinding", drive.Adapter(), drive.ScsiId()));
    if (!partner) {
        PostLogLine(
            fmt::sprintf("*** TAPE ERROR %x (Scid %d) - FILE %d LEFT IN BUFFER\n", status, drive.ScsiId(), fileNumber));
        RaiseAlarmText(*m_params.Snapshot(), AlarmCode::TapeNotReady, "ALARM: Tape not ready - data left in buffer.");
        return;
    }
    PostLogLine(
        fmt::sprintf("*** TAPE ERROR %x (Scid %d) - FILE %d LEFT IN BUFFER\n", status, drive.ScsiId(), fileNumber));
    if (partner->State() == TapeState::Active || partner->State() == TapeState::Reading)
        partner->UnloadAfterError(fmt::sprintf("Tape %d/%d - rewinding", partner->Adapter(), partner->ScsiId()));
    RaiseAlarmText(*m_params.Snapshot(), AlarmCode::TapeNotReady,
                   fmt::sprintf("ALARM: Tape (Scid %d) not ready - data left in buffer.", drive.ScsiId()));
}

bool TapeDriveSet::PollDrives()
{
    bool changed = false;
    for (auto& drive : m_drives)
        changed |= drive->PollStatus();

    const CTapeDrive* first = CurrentDrive();
    const CTapeDrive* second = DualDrive();
    const bool firstGone = first && IsGone(first->State());
    const bool secondGone = second && IsGone(second->State());
    if (!m_dual) {
        if (firstGone)
            Deselect();
    } else if (firstGone || secondGone) {
        // One tape of a pair alone would make the two tapes differ: its partner goes too.
        if (firstGone)
            m_current = -1;
        if (secondGone)
            m_second = -1;
        EjectTapes(true);
    }
    return changed;
}

bool TapeDriveSet::HasUsableTarget() const
{
    if (!m_dual)
        return std::ranges::any_of(std::array{0, 1, 2, 3}, [this](int slot) { return Usable(slot); });
    return (Usable(0) && Usable(1)) || (Usable(2) && Usable(3));
}

IoStatus TapeDriveSet::RewindTape()
{
    CTapeDrive* drive = CurrentDrive();
    return drive ? drive->Rewind() : kNoDrive;
}

IoStatus TapeDriveSet::RewindDualTape()
{
    CTapeDrive* drive = DualDrive();
    return drive ? drive->Rewind() : kNoDrive;
}

IoStatus TapeDriveSet::PositionToPreviousFile()
{
    CTapeDrive* drive = CurrentDrive();
    return drive ? drive->PositionToPreviousFile() : kNoDrive;
}

IoStatus TapeDriveSet::SpaceBackOneFile()
{
    CTapeDrive* drive = CurrentDrive();
    return drive ? drive->SpaceBackOneFile() : kNoDrive;
}

IoStatus TapeDriveSet::BackOverLastFile()
{
    CTapeDrive* drive = CurrentDrive();
    CTapeDrive* partner = DualDrive();
    if (!drive || (m_dual && !partner))
        return kNoDrive;
    IoStatus status = drive->BackOverLastFile();
    if (partner)
        status |= partner->BackOverLastFile();
    return status;
}

IoStatus TapeDriveSet::WriteEndOfDataMarks()
{
    CTapeDrive* drive = CurrentDrive();
    return drive ? drive->WriteEndOfDataMarks() : kNoDrive;
}

IoStatus TapeDriveSet::ReadTapeFileRelative(CSeisData& record, int count, const ReadOptions& options)
{
    CTapeDrive* drive = CurrentDrive();
    CTapeDrive* partner = DualDrive();
    if (!drive || (m_dual && !partner))
        return kNoDrive;
    IoStatus status = drive->ReadFileRelative(record, count, options);
    // The partner's tape holds the same files, and follows so that the next write lands behind its data too.
    if (partner)
        status |= partner->SpaceFiles(count);
    return status;
}

IoStatus TapeDriveSet::ReadTapeFileByNumber(CSeisData& record, int fileNumber, bool rewindFirst,
                                            const ReadOptions& options)
{
    CTapeDrive* drive = CurrentDrive();
    return drive ? drive->ReadFileByNumber(record, fileNumber, rewindFirst, options) : kNoDrive;
}

bool TapeDriveSet::PromptForTape(const std::function<void(const std::string&)>& statusLine)
{
    CTapeDrive* drive = CurrentDrive();
    return drive && drive->PromptForTape(statusLine);
}

bool TapeDriveSet::PromptForDualTape(const std::function<void(const std::string&)>& statusLine)
{
    CTapeDrive* drive = DualDrive();
    return drive && drive->PromptForTape(statusLine);
}

void TapeDriveSet::EjectTapes(bool wait)
{
    CTapeDrive* first = CurrentDrive();
    CTapeDrive* second = DualDrive();
    Deselect();
    for (CTapeDrive* drive : {first, second})
        // A drive that is busy or gone says so itself; the other drive is ejected all the same.
        if (drive)
            static_cast<void>(drive->Eject());
    if (!wait)
        return;
    if (first && !first->WaitForEject(kEjectWait))
        PostMessageBox(second ? "FIRST DUAL TAPE DRIVE DID NOT RETURN FROM EJECT COMMAND"
                              : "TAPE DRIVE DID NOT RETURN FROM EJECT COMMAND");
    if (second && !second->WaitForEject(kEjectWait))
        PostMessageBox("SECOND DUAL TAPE DRIVE DID NOT RETURN FROM EJECT COMMAND");
}

void TapeDriveSet::SetTapeCapacities(const std::array<int, kSlots>& megabytes)
{
    std::array<std::int64_t, kSlots> blocks{};
    for (int slot = 0; slot < kSlots; ++slot)
        blocks[static_cast<std::size_t>(slot)] =
            std::int64_t{megabytes[static_cast<std::size_t>(slot)]} * kBlocksPerMegabyte;
    const int drives = m_system.m_Tape.m_nDrives;
    if (m_dual && drives > 1) {
        blocks[0] = blocks[1] = std::min(blocks[0], blocks[1]);
        if (drives == 4)
            blocks[2] = blocks[3] = std::min(blocks[2], blocks[3]);
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        Drive(slot).SetCapacity(blocks[static_cast<std::size_t>(slot)]);
        Drive(slot).UpdateFilesLeft();
    }
}
