#include "app/run_history.h"

#include "core/logging/error_log.h"
#include "core/settings/registry.h"
#include "core/system/program_version.h"

StoredRun ReadStoredRun()
{
    StoredRun stored;
    stored.useNewParams = GetRegSectionInt(kProgramSection, "UseNewParam", 1) != 0;
    AppendErrorLogLine(stored.useNewParams ? "Program will be using new parameters"
                                           : "Program will be using previous parameters");
    const int crash = GetRegSectionInt(kProgramSection, "Crash", 0);
    stored.previousEnd = crash == 2 ? RunEnd::WizardNotCompleted : crash == 1 ? RunEnd::NotClosed : RunEnd::Closed;
    switch (stored.previousEnd) {
    case RunEnd::Closed: AppendErrorLogLine("Program was previously closed properly"); break;
    case RunEnd::NotClosed: AppendErrorLogLine("Program was not previously closed properly"); break;
    case RunEnd::WizardNotCompleted: AppendErrorLogLine("User did not previously completed the survey wizard"); break;
    }
    stored.ignoreCrash = GetRegSectionUINT(kProgramSection, "IgnoreCrash", 0) != 0;
    stored.version = GetRegSectionUINT(kProgramSection, "Version", 9999999);
    stored.highVersion = GetRegSectionUINT(kProgramSection, "HighVersion", 0xFFFFFFFF);
    stored.lowVersion = GetRegSectionUINT(kProgramSection, "LowVersion", 0xFFFFFFFF);
    AppendErrorLogLine("Short Version of program that was previously running  is %u", stored.version);
    AppendErrorLogLine("Long Version of program that was previously running is %d.%d.%d.%d", stored.highVersion >> 16,
                       stored.highVersion & 0xFFFF, stored.lowVersion >> 16, stored.lowVersion & 0xFFFF);
    stored.tapeDisabled = GetRegSectionUINT(kProgramSection, "TapeDisable", 0) != 0;
    AppendErrorLogLine(stored.tapeDisabled ? "Tape has been disabled" : "Tape is enable");
    return stored;
}

bool IsStoredVersionNewer(const StoredRun& stored)
{
    return stored.version > kShortVersion || CompareProgramVersion(stored.highVersion, stored.lowVersion) < 0;
}

void WriteRunStarted(bool tapeDisabled)
{
    WriteRegSectionUINT(kProgramSection, "TapeDisable", tapeDisabled ? 1 : 0);
    WriteRegSectionInt(kProgramSection, "Crash", static_cast<int>(RunEnd::NotClosed));
    WriteRegSectionInt(kProgramSection, "UseNewParam", 0);
    WriteRegSectionUINT(kProgramSection, "Version", kShortVersion);
    WriteRegSectionUINT(kProgramSection, "HighVersion", kHighVersion);
    WriteRegSectionUINT(kProgramSection, "LowVersion", kLowVersion);
}

void WriteRunEnd(RunEnd end)
{
    WriteRegSectionInt(kProgramSection, "Crash", static_cast<int>(end));
}

void WriteTapeDisabled(bool disabled)
{
    WriteRegSectionUINT(kProgramSection, "TapeDisable", disabled ? 1 : 0);
}
