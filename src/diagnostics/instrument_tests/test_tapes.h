#pragma once

// A run's tapes are the survey's tape drives: the chosen drive, or in dual mode the pair.

#include "diagnostics/instrument_tests/test_run_host.h"

class TapeDriveSet;

class DriveSetTestTapes final : public TestTapes {
public:
    // `pendingJobs` counts the records that wait for the tape or are being written.
    DriveSetTestTapes(TapeDriveSet& tapes, std::function<int()> pendingJobs);

    bool IsDualMode() const override;
    bool IsReady() override;
    bool Rewind() override;
    bool PromptForTape(const std::function<void(const std::string&)>& status) override;
    bool IsBusy() override;
    int FilesWritten() const override;
    bool BackOverLastFile() override;
    void Eject() override;

private:
    TapeDriveSet& m_tapes;
    std::function<int()> m_pendingJobs;
};
