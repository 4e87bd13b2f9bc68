#pragma once

// The survey settings that a test run borrows: what it sets before the first test, and how they are given back.

class CInitInfo;
class CParams;

// The test values: automatic saving of every record, no processing, no printing, fixed low gain on every channel.
void SetTestValues(CParams& params, int stackLimit);
// Gives back, member by member, what SetTestValues and the script's steps change. The acquisition's own counters
// (stack count, current record, file counter) are left as the run left them; the file number goes back, and the
// switch that asks for a new reel header stays on, since the test records came in between.
void RestoreRunSettings(CParams& params, const CParams& saved);
