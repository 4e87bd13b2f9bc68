#pragma once

// How a long test on another thread learns that the operator has cancelled a message box. Any thread may call these.

// Gives the state before.
bool SetContinueFlag(bool goOn);
bool ContinueFlag();

// Stores the progress for the display. False, once, after a cancel.
bool ReportProgressAndCheckCancel(int progress);
int ReportedProgress();
void SetReportedProgress(int progress);
