#include "diagnostics/instrument_tests/test_tapes.h"

#include "storage/media/tape_drive_set.h"

DriveSetTestTapes::DriveSetTestTapes(TapeDriveSet& tapes, std::function<int()> pendingJobs)
    : m_tapes(tapes), m_pendingJobs(std::move(pendingJobs))
{}

bool DriveSetTestTapes::IsDualMode() const
{
    return m_tapes.IsDualMode();
}

bool DriveSetTestTapes::IsReady()
{
    if (!m_tapes.HasSelection() && m_tapes.SelectNextDrive() == TapeDrives::Selection::None)
        return false;
    return m_tapes.CheckSelected() != TapeDrives::Selection::None;
}

bool DriveSetTestTapes::Rewind()
{
    IoStatus status = m_tapes.RewindTape();
    if (m_tapes.IsDualMode())
        status |= m_tapes.RewindDualTape();
    return status == kIoOk;
}

bool DriveSetTestTapes::PromptForTape(const std::function<void(const std::string&)>& status)
{
    return m_tapes.PromptForTape(status) && (!m_tapes.IsDualMode() || m_tapes.PromptForDualTape(status));
}

bool DriveSetTestTapes::IsBusy()
{
    return m_pendingJobs && m_pendingJobs() > 0;
}

int DriveSetTestTapes::FilesWritten() const
{
    return m_tapes.FilesWritten();
}

bool DriveSetTestTapes::BackOverLastFile()
{
    return m_tapes.BackOverLastFile() == kIoOk;
}

void DriveSetTestTapes::Eject()
{
    m_tapes.EjectTapes(true);
}
