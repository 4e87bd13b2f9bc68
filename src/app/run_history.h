#pragma once

// What each run leaves in the settings for the next: whether it ended properly, and which version it was.

#include <cstdint>

inline constexpr const char* kProgramSection = "Program";

// Crash values, as stored.
enum class RunEnd : int { Closed = 0, NotClosed = 1, WizardNotCompleted = 2 };

struct StoredRun {
    bool useNewParams = true;
    RunEnd previousEnd = RunEnd::Closed;
    bool ignoreCrash = false;
    unsigned version = 9999999;
    std::uint32_t highVersion = 0xFFFFFFFF;
    std::uint32_t lowVersion = 0xFFFFFFFF;
    bool tapeDisabled = false;
};

// Reads the values, storing the defaults of those that are missing, and writes what it found to the error log.
StoredRun ReadStoredRun();
// A version newer than this program's, or none at all as at a first start, calls for new parameters.
bool IsStoredVersionNewer(const StoredRun& stored);
// From now on the run counts as not closed properly, until WriteRunEnd.
void WriteRunStarted(bool tapeDisabled);
void WriteRunEnd(RunEnd end);
void WriteTapeDisabled(bool disabled);
